#include "2d-common.glsl"
attribute vec4 DT_POSITION;
attribute vec2 DT_TEX0;
varying vec2 uv;

void main()
{
    uv = DT_TEX0;
    gl_Position = PROJTM * vec4(DT_POSITION.xyz, 1.0);
}
