// The script functions the engine calls on the game object, with the moment
// each is called. The moment becomes part of the error text when such a call
// finds no function or fails, and `tarvenholt --check` asks for the functions
// every game meets. docs/api/callbacks.txt describes the same list for game
// makers; a test holds the two together, and holds the list to the game
// layer's calls (name a called function by a text or an interned key, so
// that the test can read it).
#pragma once

namespace lua {
class LuaState;
}

struct EngineCallback {
    const char* name;
    // The moment of the call; "called by the engine " and this text complete
    // "Script function 'NAME' is not defined (...)".
    const char* when;
    // False for calls only games that use a feature meet (animated objects,
    // the version check); every game meets the others.
    bool everyGame;
};

extern const EngineCallback ENGINE_CALLBACKS[];
extern const int ENGINE_CALLBACK_COUNT;

// Gives the interpreter the context of every engine callback.
void registerCallContexts(lua::LuaState& state);
