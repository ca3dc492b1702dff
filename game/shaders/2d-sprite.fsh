#include "2d-common.glsl"
uniform sampler2D BASEMAP;
varying vec2 uv;

void main()
{
    vec4 texel = texture2D(BASEMAP, uv);
    gl_FragColor = vec4(texel.rgb, texel.a * ALPHA_FACTOR);
}
