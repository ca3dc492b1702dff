#include "2d-common.glsl"
// Masked images: set 0 follows the world (the object's texture, repeating),
// set 1 is the sprite's place in its sheet.
attribute vec4 DT_POSITION;
attribute vec2 DT_TEX0;
attribute vec2 DT_TEX1;
varying vec2 worldUv;
varying vec2 spriteUv;

void main()
{
    worldUv = DT_TEX0;
    spriteUv = DT_TEX1;
    gl_Position = PROJTM * vec4(DT_POSITION.xyz, 1.0);
}
