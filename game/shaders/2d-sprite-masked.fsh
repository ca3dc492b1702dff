#include "2d-common.glsl"
// The object's texture, repeated across the world, shaded and cut out by the
// sprite: a white sprite shows the texture as it is, darker parts shade it,
// and the sprite's alpha gives the outline.
uniform sampler2D BASEMAP;
uniform sampler2D BASEMAP1;
varying vec2 worldUv;
varying vec2 spriteUv;

void main()
{
    // The texture is clamped at its edges; the repetition is made here.
    vec4 texel = texture2D(BASEMAP, fract(worldUv));
    vec4 sprite = texture2D(BASEMAP1, spriteUv);
    gl_FragColor = vec4(texel.rgb * sprite.rgb, texel.a * sprite.a * ALPHA_FACTOR);
}
