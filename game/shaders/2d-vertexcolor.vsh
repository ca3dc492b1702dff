#include "2d-common.glsl"
attribute vec4 DT_POSITION;
attribute vec4 DT_DIFFUSE;
varying vec4 colour;

void main()
{
    colour = DT_DIFFUSE;
    gl_Position = PROJTM * vec4(DT_POSITION.xyz, 1.0);
}
