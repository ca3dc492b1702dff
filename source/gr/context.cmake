# The rendering context, its device objects and the OpenGL 2.0 renderer.
tvh_module(gr
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Batch2D.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Context.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CreateContext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DIPrimitive.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Image.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderTypes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl/GL_Context.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl/GL_EffectParser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl/GL_Image.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl/GL_Palette.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl/GL_Primitive.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl/GL_RenderState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl/GL_Shader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl/GL_Shader_Platform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl/GL_StateCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl/GL_TextLoader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl/GL_Texture.cpp
  DEPS lang io img gr_formats PkgConfig::GLEW OpenGL::GL PkgConfig::SDL2)
