tvh_module(gr_formats
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SurfaceFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextureBlocks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VertexFormat.cpp
  DEPS lang)
