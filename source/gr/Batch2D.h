// The CPU side of a context's 2D drawing: transforms items by the 2D state
// into normalised device coordinates and collects compatible items into one
// vertex batch, which a renderer draws with a single call. Images and
// rectangles are quads of four vertices (top-left, top-right, bottom-left,
// bottom-right) drawn through the shared index list quadIndices(); lines are
// pairs of vertices.
#pragma once

#include "gr/RenderTypes.h"
#include "lang/Object.h"

#include <cstdint>
#include <memory>

namespace gr {

class Image;
class Shader;

class Batch2D {
public:
    enum Type { LINES = 0, TRIANGLES = 1, IMAGES = 2 };

    // Draws and empties a batch; the renderer implements it.
    class Sink {
    public:
        virtual ~Sink() {}
        virtual void drawBatch(Batch2D& batch) = 0;
    };

    explicit Batch2D(Sink* sink);
    ~Batch2D();

    Batch2D(const Batch2D&) = delete;
    Batch2D& operator=(const Batch2D&) = delete;

    // Logical screen size the transform maps onto [-1, 1].
    void setScreenSize(int width, int height);

    // Each add transforms the item by state, drops it when it lies wholly
    // outside the screen, and flushes first when the batch cannot take it.
    // uv holds u, v of the top-left, top-right, bottom-left and bottom-right corners.
    void addImageQuad(const DrawState2D& state, Image* image, Shader* shader, float x, float y, float w, float h,
                      const float uv[8]);
    // colour: A8R8G8B8.
    void addRect(const DrawState2D& state, Shader* shader, uint32_t colour, float x, float y, float w, float h);
    // width is the caller's width; the device width follows from the scale.
    void addLine(const DrawState2D& state, Shader* shader, uint32_t colour, float x0, float y0, float x1, float y1,
                 float width);

    // Hands a non-empty batch to the sink. Re-entrant calls during a flush do nothing.
    void flush();

    // A batch never holds more vertices than 16-bit indices reach.
    static constexpr int MAX_VERTICES = 0x10000;
    static constexpr int MAX_QUADS = MAX_VERTICES / 4;
    // Six indices (two triangles) for each of MAX_QUADS quads, the same for
    // every batch: 0, 1, 2, 2, 1, 3, then the same plus 4, and so on.
    static const uint16_t* quadIndices();

    bool empty() const { return m_vertices == 0; }
    bool enabled() const { return m_enabled; }
    Type type() const { return m_type; }
    float lineWidth() const { return m_lineWidth; }
    Shader* shader() const { return m_shader.get(); }
    Image* image() const { return m_image.get(); }
    const DrawState2D& state() const { return m_state; }
    int vertexCount() const { return m_vertices; }
    // Quads are drawn through quadIndices(); lines are not.
    bool indexed() const { return m_type != LINES; }
    // Six per quad for indexed batches, else 0.
    int indexCount() const { return indexed() ? m_vertices / 4 * 6 : 0; }
    // Three floats per vertex (NDC x, y and depth).
    const float* positions() const { return m_positions.get(); }
    // Two floats per vertex; image batches only.
    const float* textureCoordinates() const { return m_uvs.get(); }
    // R, G, B, A bytes per vertex; line and rectangle batches only.
    const uint8_t* colours() const { return m_colours.get(); }

    // Depth of every 2D vertex.
    static constexpr float DEPTH = 0.001f;

    // Transforms the corners (x, y), (x + w, y), (x, y + h), (x + w, y + h) to
    // normalised device coordinates (x, y pairs in that order); false when the
    // corners' bounding box misses [-1, 1] x [-1, 1]. An item that misses is
    // found before its corners are worked out, and out is then left alone.
    bool transformQuad(const DrawState2D& state, float x, float y, float w, float h, float out[8]) const;

private:
    Sink* m_sink;
    bool m_enabled = true;
    Type m_type = IMAGES;
    float m_lineWidth = 1;
    lang::Ptr<Shader> m_shader;
    lang::Ptr<Image> m_image;
    DrawState2D m_state;
    float m_scaleX = 2;
    float m_scaleY = -2;
    int m_vertices = 0;
    int m_capacity = 0;
    std::unique_ptr<float[]> m_positions;
    std::unique_ptr<float[]> m_uvs;
    std::unique_ptr<uint8_t[]> m_colours;

    // Flushes when the batch cannot take the item, records the batch keys when
    // it is empty, and makes room for n more vertices.
    void prepare(Type type, float lineWidth, Shader* shader, Image* image, const DrawState2D& state, int n);
    // Writes a quad's corner positions at the end of the batch.
    void putQuadPositions(const float q[8]);
    void grow(int vertices);
    void clear();
};

} // namespace gr
