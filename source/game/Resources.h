// The registry of everything the scripts load by name: sprite sheets,
// composite sprite sets, fonts, text group sets and audio clips, with one
// index from every sprite and composite sprite name to the thing that defines
// it, and the audio output and input devices.
//
// Sheets, sets and fonts are registered under the base name of their file
// (menu/buttons.dat is "buttons"). Sprite and composite names are global: a
// later sheet or set that defines the same name takes the index entry over.
#pragma once

#include "audio/AudioClip.h"
#include "audio/AudioInput.h"
#include "audio/AudioOutput.h"
#include "game/BitmapFont.h"
#include "game/CompoSpriteSet.h"
#include "game/IFont.h"
#include "game/SpriteProvider.h"
#include "game/SpriteSheet.h"
#include "game/TextGroupSet.h"
#include "io/PathName.h"
#include "lang/Hashtable.h"

namespace gr {
class Context;
}

namespace game {

class Resources : public lang::Object, public SpriteProvider {
public:
    struct SpriteEntry {
        enum Type { NONE = 0, SPRITE = 1, COMPOSITE = 2 };
        int type = NONE;
        // Registry key of the sheet or composite set that defines the name.
        lang::String owner;
        // Sprite* for SPRITE, CompoSprite* for COMPOSITE.
        void* object = nullptr;
    };

    explicit Resources(gr::Context* context);
    ~Resources() override;

    gr::Context* context() const { return m_context; }

    // The file under the resource directory.
    lang::String resolve(const lang::String& file) const;
    // Base name of the file: the registry key.
    static lang::String keyOf(const lang::String& file);

    // Without reload an object already registered under the file's key is
    // returned and nothing is loaded. A failing load throws and leaves the
    // registry as it was.
    SpriteSheet* createSpriteSheet(const lang::String& file, bool reload);
    CompoSpriteSet* createCompoSpriteSet(const lang::String& file, bool reload);
    IFont* createBitmapFont(const lang::String& file, bool reload);
    TextGroupSet* createTextGroupSet(const lang::String& file, bool reload);

    // By the base name of the argument; an unknown name does nothing.
    void releaseSpriteSheet(const lang::String& name);
    void releaseCompoSpriteSet(const lang::String& name);
    void releaseFont(const lang::String& name);
    void releaseTextGroupSet(const lang::String& name);

    // Sprites of loaded sheets only (null for composites and unknown names).
    Sprite* getSprite(const lang::String& name) override;
    CompoSprite* getCompoSprite(const lang::String& name) const;
    SpriteSheet* getSpriteSheetOf(const lang::String& name) const;
    CompoSpriteSet* getCompoSetOf(const lang::String& name) const;
    const SpriteEntry& spriteEntry(const lang::String& name) const { return m_spriteIndex.get(name); }
    int spriteIndexSize() const { return m_spriteIndex.size(); }

    // A sprite at its own size or the given one; a composite ignores the size;
    // an unknown name draws nothing.
    void drawSprite(const lang::String& name, float x, float y, int vertical, int horizontal);
    void drawSprite(const lang::String& name, float x, float y, float width, float height, int vertical,
                    int horizontal);
    // For a composite: its bounding box and origin. 0 for an unknown name.
    int spriteWidth(const lang::String& name) const;
    int spriteHeight(const lang::String& name) const;
    int spritePivotX(const lang::String& name) const;
    int spritePivotY(const lang::String& name) const;

    // The key's text in the current locale's group of the named set; the key
    // itself when no set has that name.
    lang::String getString(const lang::String& setName, const lang::String& key);
    // Releases every loaded group of the set, then loads the language's.
    // Nothing happens when no set has that name.
    void loadLocale(const lang::String& setName, const lang::String& language);
    // Throws Exception "No font is set while trying to draw string".
    void drawString(const lang::String& setName, const lang::String& key, float x, float y, int vertical,
                    int horizontal);

    void setPath(const lang::String& path) { m_directory = io::PathName(path); }
    const io::PathName& path() const { return m_directory; }
    void useLocale(const lang::String& locale) { m_locale = locale; }
    const lang::String& locale() const { return m_locale; }
    // Nothing changes when no font has that name.
    void useFont(const lang::String& name);
    IFont* currentFont() const { return m_currentFont.get(); }
    const lang::String& currentFontName() const { return m_currentFontName; }

    // (x0, y0, x1, y1) = the truncated (x, y, x + width, y + height); also
    // becomes the context's 2D clip rectangle.
    void setClipRect(float x, float y, float width, float height);
    const int* clipRect() const { return m_clip; }

    // Audio. At most one output and one input: creating another releases
    // the previous one first. The messages are thrown as Exception.
    void createAudioOutput(int channels, int bitsPerSample, int samplesPerSecond);
    void createAudioInput(int channels, int bitsPerSample, int samplesPerSecond);
    // Registers a clip of file under name: streamed from the file, or (WAV
    // only) decoded into memory once. A clip replaced under the same name
    // stops playing. Without an output: "Trying to create audio but no audio
    // output has been created".
    void createAudio(const lang::String& file, const lang::String& name, bool streamed);
    // The playback id; -1 for an unknown name or a refused play. Without an
    // output: "Trying to play audio clip but no audio output has been created".
    int playAudio(const lang::String& name, float volume, bool loop, int track);
    // Without an output: "Trying to stop audio clip but ..." and "Trying to
    // stop all audio clips but no audio output has been created".
    void stopAudio(const lang::String& name);
    void stopAllAudio();
    // False without an output.
    bool isAudioPlaying(int id);
    bool isAudioPlaying(const lang::String& name);
    // The output's start result; without an output: "Trying to start audio
    // output but no audio output has been created".
    bool startAudioOutput();
    void stopAudioOutput();
    // Without an input: "Trying to start audio input but no audio input has
    // been created".
    bool startAudioInput();
    void stopAudioInput();
    // Nothing without an output.
    void setMasterVolume(float volume);
    // Without an output: "Trying to set track volume but no audio output has
    // been created" and "Trying to get track volume but ...".
    void setTrackVolume(int track, float volume);
    float trackVolume(int track);
    audio::AudioOutput* audioOutput() const { return m_audioOutput.get(); }
    audio::AudioInput* audioInput() const { return m_audioInput.get(); }
    audio::AudioClip* audioClip(const lang::String& name) const;

    SpriteSheet* spriteSheet(const lang::String& key) const;
    CompoSpriteSet* compoSpriteSet(const lang::String& key) const;
    IFont* font(const lang::String& key) const;
    TextGroupSet* textGroupSet(const lang::String& key) const;

private:
    gr::Context* m_context;
    int m_clip[4] = {-10000, -10000, 10000, 10000};
    lang::Ptr<audio::AudioOutput> m_audioOutput;
    lang::Ptr<audio::AudioInput> m_audioInput;
    lang::Ptr<IFont> m_currentFont;
    lang::String m_currentFontName;
    io::PathName m_directory;
    lang::String m_locale = "en_EN";
    lang::Hashtable<lang::String, lang::Ptr<TextGroupSet>> m_textGroupSets;
    lang::Hashtable<lang::String, lang::Ptr<SpriteSheet>> m_spriteSheets;
    lang::Hashtable<lang::String, lang::Ptr<CompoSpriteSet>> m_compoSpriteSets;
    lang::Hashtable<lang::String, lang::Ptr<IFont>> m_fonts;
    lang::Hashtable<lang::String, lang::Ptr<audio::AudioClip>> m_audioClips;
    lang::Hashtable<lang::String, SpriteEntry> m_spriteIndex;

    // Drops the index entries that the object registered under key defines.
    void unindex(int type, const lang::String& key);
    void index(SpriteSheet* sheet, const lang::String& key);
    void index(CompoSpriteSet* set, const lang::String& key);
    audio::AudioOutput* requireOutput(const char* message) const;
};

} // namespace game
