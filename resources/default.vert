#version 150
// The vertex shader of every built-in effect: the full-window quad arrives
// already in clip space, so its corners pass straight through.

in vec3 vp;

void main()
{
    gl_Position = vec4(vp, 1.0);
}
