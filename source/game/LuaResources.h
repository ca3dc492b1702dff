// The resource registry as the scripts' global table `res`: the registry, what
// openURL hands addresses to, and the typed functions the binding table
// (LuaResourcesBinding.cpp) calls; the audio ones live in LuaResourcesAudio.cpp.
#pragma once

#include "game/Resources.h"
#include "lua/LuaObject.h"

#include <functional>

namespace lua {
class LuaState;
}

namespace game {

class LuaResources : public lua::LuaObject {
public:
    // Hands an address to the platform's browser or handler (openURL); the
    // platform services sit beside this module, so the program passes it in.
    using AddressOpener = std::function<bool(const lang::String& address)>;

    // Without an opener, openURL opens nothing (and still answers true).
    LuaResources(lua::LuaState* state, gr::Context* context, AddressOpener openAddress = AddressOpener());
    ~LuaResources() override;

    Resources& resources() { return m_resources; }

    // Every argument required, strict types.
    void setPath(lang::String path);
    void releaseSpriteSheet(lang::String name);
    void releaseCompoSpriteSet(lang::String name);
    void releaseFont(lang::String name);
    void releaseTextGroupSet(lang::String name);
    void loadLocale(lang::String setName, lang::String language);
    void useLocale(lang::String locale);
    lang::String getLocale();
    void useFont(lang::String name);
    void setClipRect(float x, float y, float width, float height);
    lang::String getString(lang::String setName, lang::String key);
    int getStringWidth(lang::String text);
    int getFontMaxAscending();
    int getFontMaxDescending();
    int getFontLeading();
    int getFontTracking();
    int getFontHeight();
    bool openURL(lang::String address);

    // Audio. Numbers that name counts and tracks are truncated toward zero
    // (saturating, so no number is undefined behaviour).
    void createAudioOutput(double channels, double bitsPerSample, double samplesPerSecond);
    void createAudioInput(double channels, double bitsPerSample, double samplesPerSecond);
    void stopAudio(lang::String name);
    void stopAllAudio();
    void startAudioOutput();
    void stopAudioOutput();
    void startAudioInput();
    void stopAudioInput();
    void setMasterVolume(float volume);
    void setTrackVolume(double track, float volume);
    float getTrackVolume(double track);
    void createAudio(lang::String file, lang::String name, bool streamed);
    // The id of the voice that plays.
    double playAudio(lang::String name, float volume, bool loop, double track);
    bool isAudioPlaying(double id);
    bool isAudioPlaying(lang::String name);

private:
    Resources m_resources;
    AddressOpener m_openAddress;

    IFont* requireFont(const char* message) const;
};

// The functions of `res` in the order of the script API (LuaResourcesBinding.cpp).
extern const lua::FunctionList<LuaResources> RESOURCE_FUNCTIONS;

} // namespace game
