tvh_module(gr SOURCES Context.cpp DEPS lang)
