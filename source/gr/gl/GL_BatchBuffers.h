// The device buffers a 2D batch is drawn from: one vertex buffer streamed
// anew for every batch, and the index buffer of Batch2D::quadIndices(),
// uploaded once.
#pragma once

#include <GL/glew.h>

namespace gr {

class Batch2D;
class GL_Shader_Platform;

class GL_BatchBuffers {
public:
    GL_BatchBuffers() {}
    // The GL context must still be current.
    ~GL_BatchBuffers();

    GL_BatchBuffers(const GL_BatchBuffers&) = delete;
    GL_BatchBuffers& operator=(const GL_BatchBuffers&) = delete;

    // Copies the batch's vertices into a fresh store of the vertex buffer; the
    // old store stays with the driver until the draws that read it are done.
    void upload(const Batch2D& batch);
    // Draws the uploaded batch with the program's attribute locations; the
    // number of primitives drawn.
    int draw(const Batch2D& batch, const GL_Shader_Platform& program);

private:
    GLuint m_vertices = 0;
    GLuint m_indices = 0;
    // Byte offset of the texture coordinates or colours in the vertex buffer.
    GLintptr m_secondOffset = 0;

    void create();
};

} // namespace gr
