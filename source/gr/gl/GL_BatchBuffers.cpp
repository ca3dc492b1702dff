/*
 * Owns the two GL buffer objects of the 2D batch: an index buffer filled once with Batch2D's quad
 * indices, and a vertex buffer refilled for each batch. upload must run before draw for the same
 * batch. It creates the buffers on first use, stores the positions and then either texture
 * coordinates or colours, and records where the second array starts. draw points the program's
 * attributes at those offsets. Both leave no array buffer bound when they return.
 */
#include "gr/gl/GL_BatchBuffers.h"

#include "gr/Batch2D.h"
#include "gr/gl/GL_Shader_Platform.h"

#include <cstdint>

namespace gr {

GL_BatchBuffers::~GL_BatchBuffers() {
    if (m_vertices)
        glDeleteBuffers(1, &m_vertices);
    if (m_indices)
        glDeleteBuffers(1, &m_indices);
}

void GL_BatchBuffers::create() {
    glGenBuffers(1, &m_vertices);
    glGenBuffers(1, &m_indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(Batch2D::MAX_QUADS) * 6 * sizeof(uint16_t), Batch2D::quadIndices(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GL_BatchBuffers::upload(const Batch2D& b) {
    // Creation waits for the first upload, so a GL context must be current by then.
    if (!m_vertices)
        create();
    const GLsizeiptr n = b.vertexCount();
    const GLsizeiptr positions = n * 3 * sizeof(float);
    // For 8 vertices the positions take 96 bytes, and the second array takes 64 bytes of texture
    // coordinates or 32 bytes of colours.
    const GLsizeiptr second = b.image() ? n * 2 * sizeof(float) : n * 4;
    glBindBuffer(GL_ARRAY_BUFFER, m_vertices);
    // A new store instead of writing into the one the last batch's draw may
    // still read: the driver need not wait for it.
    glBufferData(GL_ARRAY_BUFFER, positions + second, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, positions, b.positions());
    glBufferSubData(GL_ARRAY_BUFFER, positions, second,
                    b.image() ? static_cast<const void*>(b.textureCoordinates()) : b.colours());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // draw reads this offset, so it matches only the batch uploaded last.
    m_secondOffset = positions;
}

int GL_BatchBuffers::draw(const Batch2D& b, const GL_Shader_Platform& program) {
    // A negative location means the program lacks that attribute, and the attribute is then
    // skipped.
    const int position = program.attributeLocation(DT_POSITION);
    const int second = program.attributeLocation(b.image() ? DT_TEX0 : DT_DIFFUSE);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertices);
    if (position >= 0) {
        glEnableVertexAttribArray(position);
        glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    if (second >= 0) {
        glEnableVertexAttribArray(second);
        const void* offset = reinterpret_cast<const void*>(m_secondOffset);
        if (b.image())
            glVertexAttribPointer(second, 2, GL_FLOAT, GL_FALSE, 0, offset);
        else
            glVertexAttribPointer(second, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, offset);
    }
    int drawn;
    // The indices come from the shared quad buffer, so indexCount must not exceed MAX_QUADS * 6.
    if (b.indexed()) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices);
        glDrawElements(GL_TRIANGLES, b.indexCount(), GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        drawn = b.indexCount() / 3;
    } else {
        // Unindexed batches are drawn as line pairs: 10 vertices give 5 lines.
        glDrawArrays(GL_LINES, 0, b.vertexCount());
        drawn = b.vertexCount() / 2;
    }
    // Primitives draw from client memory, which needs no buffer bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (position >= 0)
        glDisableVertexAttribArray(position);
    if (second >= 0)
        glDisableVertexAttribArray(second);
    return drawn;
}

} // namespace gr
