// Shared by the 2D programs: logical-screen positions arrive in normalised
// device coordinates; PROJTM adds the screen orientation.
uniform mat4 PROJTM;
uniform float ALPHA_FACTOR;
