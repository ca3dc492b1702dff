// The one abstract rendering device: everything that draws goes through it.
#pragma once

#include "gr/RenderTypes.h"
#include "formats/SurfaceFormat.h"
#include "formats/VertexFormat.h"
#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "lang/math/float4x4.h"

#include <cstdint>
#include <vector>

namespace gr {

class Image;
class Palette;
class Primitive;
class Shader;
class Texture;

// 3 x 4 row-major transform.
struct ViewTransform {
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

// The user pair: stored and returned, never read by the renderers.
struct UserParams {
    float value = 1.0f;
    int32_t code = 0;
};

// Shared state and behaviour of every renderer. Renderers implement the
// factories and the device side; 2D positions are logical pixels (origin top
// left, y down) and colours are A8R8G8B8 values.
class Context : public lang::Object {
public:
    Context();
    // Releases the shaders and pooled primitives; renderers release their
    // device objects before this runs.
    ~Context() override;

    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The name is normalised as a path. The first request loads the effect
    // "<name>.fx" and caches it; later requests return clones of the cached
    // shader (same effect, own parameter values).
    virtual lang::Ptr<Shader> createShader(const lang::String& name, int flags = 0);
    virtual lang::Ptr<Palette> createPalette(int entries);
    // The renderer may store another format than asked; it writes it back.
    virtual lang::Ptr<Texture> createTexture(int width, int height, int mipLevels, SurfaceFormat* format,
                                             Palette* palette, int usage);
    virtual lang::Ptr<Texture> loadTexture(const lang::String& fileName);
    // Always throws GraphicsException "Cube textures not supported".
    virtual lang::Ptr<Texture> loadCubeTexture(const lang::String& fileName);
    virtual lang::Ptr<Image> createImage(int width, int height, int mipLevels, SurfaceFormat format, Palette* palette);
    virtual lang::Ptr<Image> loadImage(const lang::String& fileName);
    virtual lang::Ptr<Primitive> createPrimitive(PrimitiveType type, const VertexFormat& format, int maxVertices,
                                                 int maxIndices, int usage);
    // The first pooled primitive of that type and format with at least those
    // capacities, else a new one (capacities rounded up to multiples of 32,
    // and at least half again those of the pooled ones of its kind it
    // outgrew) that takes the place of the pooled ones it covers. The next
    // request may hand out the same primitive or free it, so the caller
    // finishes with it first.
    virtual Primitive* getDynamicPrimitive(PrimitiveType type, const VertexFormat& format, int vertices, int indices);
    // The device line width follows from width and the 2D scale.
    virtual void drawLine2D(uint32_t colour, int x0, int y0, int x1, int y1, int width);
    // Axis-aligned rectangle, then transformed by the 2D state.
    virtual void fillRect2D(uint32_t colour, int x, int y, int width, int height);
    // texRect: width scale, height scale, u offset, v offset. Draws nothing
    // here; both OpenGL renderers repeat the image across the rectangle.
    virtual void drawImage2D(Image* image, const float texRect[4], int x, int y, int width, int height);
    DrawState2D* get2DState() { return &m_state2D; }
    // The last viewport set (x0, y0, x1, y1).
    const int* getViewport() const { return m_viewport; }
    void getCaps(int* out) const { *out = 7; }
    // Logical size: the back buffer's sides swapped when the orientation is 1 or 3.
    int width() const;
    int height() const;
    int displayWidth() const { return m_displayWidth; }
    int displayHeight() const { return m_displayHeight; }
    // Seconds accumulated by the main loop.
    float time() const { return m_time; }
    const ViewTransform* viewTransform() const { return &m_viewTransform; }
    uint8_t userFlag() const { return m_userFlag; }
    // As stored, orientation applied.
    const math::float4x4* projectionTransform() const { return &m_projection; }
    const UserParams* userParams() const { return &m_userParams; }
    virtual RendererType rendererType() const = 0;
    int orientation() const { return m_orientation; }
    // The main loop skips the frame while this is false.
    virtual bool isReady() const { return true; }
    // Put before the standard shader names.
    const lang::String& shaderPath() const { return m_shaderPath; }
    void set2DState(const DrawState2D* state) { m_state2D = *state; }
    // Flushes the 2D batch, stores the rectangle and sets the device viewport.
    virtual void setViewport(const int rect[4]);
    // Enables scissor testing on the mapped rectangle.
    virtual void setScissor(const int rect[4]);
    // Null renders into the window. Flushes the 2D batch and sets the
    // viewport to the whole target.
    virtual void setRenderTarget(Texture* target);
    // A new value sets the viewport to the whole logical screen.
    virtual void setOrientation(int orientation);
    void setUserParams(const UserParams* params) { m_userParams = *params; }
    void setViewTransform(const ViewTransform* transform) { m_viewTransform = *transform; }
    void setUserFlag(uint8_t flag) { m_userFlag = flag; }
    void setPerspectiveProjection(float fov, float nearZ, float farZ, float aspect);
    void resetProjection();
    // Stores the matrix multiplied by the orientation's rotation (unless a
    // render target that does not rotate with the screen is set).
    void setProjectionTransform(const math::float4x4* projection);
    void setTime(float seconds) { m_time = seconds; }
    void setShaderPath(const lang::String& path) { m_shaderPath = path; }
    // Physical back-buffer size; a change resets the viewport.
    virtual void setSize(int width, int height);
    void setDisplaySize(int width, int height);
    virtual void beginScene() = 0;
    virtual void endScene() = 0;
    virtual void reloadShaders() {}
    // Flushes the 2D batch and shows the back buffer.
    virtual void present() = 0;
    // Flushes the 2D batch, scissors to the 2D clip rectangle and clears the
    // chosen buffers; depth writing is off afterwards.
    virtual void clear(uint32_t colour, bool clearColour = true, bool clearDepth = true, bool clearStencil = true) = 0;
    // Flushes the 2D batch and switches between clockwise and counter-clockwise.
    virtual void toggleFrontFace();
    virtual void releaseContext() {}
    virtual void resumeContext() {}

    // The counts of the frame being drawn. present() closes the frame: its
    // counts become lastFrameStats(), are added to totalStats(), and start
    // again from zero.
    RenderStats& stats() { return m_stats; }
    const RenderStats& stats() const { return m_stats; }
    const RenderStats& lastFrameStats() const { return m_lastFrameStats; }
    // Every presented frame since the context was made.
    const RenderStats& totalStats() const { return m_totalStats; }
    bool keepSurfaceCopies() const { return m_keepSurfaceCopies; }
    void setKeepSurfaceCopies(bool keep) { m_keepSurfaceCopies = keep; }
    bool frontFaceClockwise() const { return m_frontFaceCW; }
    Texture* renderTarget() const { return m_renderTarget.get(); }
    int backBufferWidth() const { return m_backWidth; }
    int backBufferHeight() const { return m_backHeight; }
    // Every shader handed out by createShader, in order.
    const lang::Array<lang::Ptr<Shader>>& shaders() const { return m_shaders; }
    int dynamicPrimitiveCount() const { return m_dynamicPrimitives.size(); }

    // Maps a logical rectangle (x0, y0, x1, y1) to the device (x, y, width,
    // height; y from the bottom) under the current orientation and target.
    void deviceRect(const int rect[4], int out[4]) const;

    // Draws anything still waiting in the 2D batch.
    virtual void flush2D() {}

    // Screenshots: while capture is on, present() keeps a copy of each frame
    // before showing it. The copy is rows of R, G, B, A bytes, top row first;
    // empty until a frame was presented with capture on.
    void setFrameCapture(bool on) { m_capture = on; }
    const std::vector<uint8_t>& capturedFrame(int* width, int* height) const;

protected:
    // Implementations call this in present() before the buffers swap: it
    // keeps the frame's pixels while capture is on and closes its statistics.
    void finishFrame();
    // The back buffer in the layout of capturedFrame.
    virtual std::vector<uint8_t> readBackBuffer(int* width, int* height) = 0;

    // Device side of setViewport and setScissor (device rectangles, y from
    // the bottom); the renderer skips repeats.
    virtual void applyViewport(const int /*deviceRect*/[4]) {}
    virtual void applyScissor(const int /*deviceRect*/[4]) {}
    virtual void applyFrontFace(bool /*clockwise*/) {}
    // Device side of setRenderTarget (null: the window).
    virtual void bindRenderTarget(Texture* /*target*/) {}
    // Loads the effect file of a shader not yet cached; path is the normalised
    // name with ".fx" appended.
    virtual lang::Ptr<Shader> loadShader(const lang::String& name, const lang::String& path, int flags);
    // Empties the shader cache, the shader list and the primitive pool.
    void releaseShaders();
    // For renderers that hand out shaders without the cache.
    void addToShaderList(const lang::Ptr<Shader>& shader);
    lang::Hashtable<lang::String, lang::Ptr<Shader>>& shaderCache() { return m_shaderCache; }

    int m_backWidth = 0;
    int m_backHeight = 0;

private:
    RenderStats m_stats;
    RenderStats m_lastFrameStats;
    RenderStats m_totalStats;
    bool m_keepSurfaceCopies = false;
    lang::Hashtable<lang::String, lang::Ptr<Shader>> m_shaderCache;
    lang::Array<lang::Ptr<Shader>> m_shaders;
    lang::Array<lang::Ptr<Primitive>> m_dynamicPrimitives;
    DrawState2D m_state2D;
    math::float4x4 m_projection = math::float4x4::identity();
    ViewTransform m_viewTransform;
    int m_viewport[4] = {-32000, -32000, 32000, 32000};
    int m_displayWidth = 0;
    int m_displayHeight = 0;
    bool m_frontFaceCW = true;
    uint8_t m_userFlag = 0;
    UserParams m_userParams;
    int m_orientation = 0;
    lang::Ptr<Texture> m_renderTarget;
    float m_time = 0;
    lang::String m_shaderPath;

    bool m_capture = false;
    std::vector<uint8_t> m_frame;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
};

} // namespace gr
