#include "2d-common.glsl"
// The colour image, and a mask whose alpha cuts it out.
uniform sampler2D BASEMAP;
uniform sampler2D BASEMAP1;
varying vec2 uv;

void main()
{
    vec4 texel = texture2D(BASEMAP, uv);
    float mask = texture2D(BASEMAP1, uv).a;
    gl_FragColor = vec4(texel.rgb, texel.a * mask * ALPHA_FACTOR);
}
