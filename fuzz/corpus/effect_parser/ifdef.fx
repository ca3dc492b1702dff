#define A
#ifdef A
priority = 3 ;
#else
sort = insideout ;
#endif
technique T { pass P { VertexShader = v.vsh ; PixelShader = f.fsh ; EnableBlending = TRUE ; BlendFuncSrc = SRC_ALPHA ; CullMode = NONE ; } }
