#include "gr/Context.h"

namespace gr {

Context::Context() {}

Context::~Context() {}

int Context::width() const
{
    return (m_orientation & 1) ? m_backHeight : m_backWidth;
}

int Context::height() const
{
    return (m_orientation & 1) ? m_backWidth : m_backHeight;
}

void Context::setSize(int width, int height)
{
    m_backWidth = width;
    m_backHeight = height;
}

void Context::setDisplaySize(int width, int height)
{
    m_displayWidth = width;
    m_displayHeight = height;
}

void Context::setOrientation(int orientation)
{
    m_orientation = orientation & 3;
}

const std::vector<uint8_t>& Context::capturedFrame(int* width, int* height) const
{
    *width = m_frameWidth;
    *height = m_frameHeight;
    return m_frame;
}

void Context::captureFrame()
{
    if (m_capture)
        m_frame = readBackBuffer(&m_frameWidth, &m_frameHeight);
}

} // namespace gr
