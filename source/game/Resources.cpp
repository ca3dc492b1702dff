/*
 * Keeps the scripts' named resources in per-kind tables keyed by file base name, plus one sprite
 * index that maps each sprite and composite name to its type, owning key and a raw pointer to the
 * object. Loading a sheet or set indexes its names only after construction succeeds, and on reload
 * it first drops the entries the old object still owned. Releasing drops those entries before the
 * table entry goes, so the index keeps no pointer into a removed object. Lookups, drawing and the
 * size and pivot queries all read the index, and an unknown name reads as type NONE.
 */
#include "game/Resources.h"

#include "gr/Context.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"

namespace game {

Resources::Resources(gr::Context* context) : m_context(context) {}

Resources::~Resources() {
    // The output's feeder stops before the clips it may be mixing go.
    m_audioOutput = nullptr;
    m_audioInput = nullptr;
    m_audioClips.clear();
    // The index holds plain pointers into the tables: empty it first.
    m_spriteIndex.clear();
    m_compoSpriteSets.clear();
    m_spriteSheets.clear();
    m_fonts.clear();
    m_textGroupSets.clear();
    m_currentFont = nullptr;
}

lang::String Resources::resolve(const lang::String& file) const {
    // The directory set by setPath is joined with the file as given: menu/buttons.dat under data
    // becomes data/menu/buttons.dat, while its key stays buttons.
    return io::PathName(m_directory.toString(), io::PathName(file).toString()).toString();
}

lang::String Resources::keyOf(const lang::String& file) { return lang::String(io::PathName(file).baseName()); }

// Only entries the object still owns go: a name that a later sheet or set has
// taken over stays with that one, so releasing or reloading the older object
// cannot make a registered sprite undrawable.
void Resources::unindex(int type, const lang::String& key) {
    // Names are collected first and removed afterwards, so the table is not changed while forEach
    // walks it.
    lang::Array<lang::String> names;
    m_spriteIndex.forEach([&](const lang::String& name, SpriteEntry& e) {
        if (e.type == type && e.owner == key)
            names.add(name);
    });
    for (const lang::String& name : names)
        m_spriteIndex.remove(name);
}

void Resources::index(SpriteSheet* sheet, const lang::String& key) {
    sheet->sprites().forEach([&](const lang::String& name, lang::Ptr<Sprite>& sprite) {
        // operator[] creates a missing entry and overwrites an existing one whatever its type or
        // owner, so the most recently indexed definition of a name wins.
        SpriteEntry& e = m_spriteIndex[name];
        e.type = SpriteEntry::SPRITE;
        e.owner = key;
        e.object = sprite.get();
    });
}

void Resources::index(CompoSpriteSet* set, const lang::String& key) {
    set->composites().forEach([&](const lang::String& name, lang::Ptr<CompoSprite>& compo) {
        SpriteEntry& e = m_spriteIndex[name];
        e.type = SpriteEntry::COMPOSITE;
        e.owner = key;
        e.object = compo.get();
    });
}

SpriteSheet* Resources::createSpriteSheet(const lang::String& file, bool reload) {
    lang::String key = keyOf(file);
    lang::String path = resolve(file);
    if (!reload) {
        if (const lang::Ptr<SpriteSheet>* old = m_spriteSheets.find(key))
            return old->get();
    }
    // The sheet is built before the registry is touched, so a throwing constructor leaves the old
    // sheet and its index entries in place.
    lang::Ptr<SpriteSheet> sheet = new SpriteSheet(m_context, path);
    // On reload, the names the old sheet still owned are removed first. A name the new sheet lacks
    // then disappears, and a shared name points at the new sprite.
    if (m_spriteSheets.containsKey(key))
        unindex(SpriteEntry::SPRITE, key);
    index(sheet.get(), key);
    // The table's reference to the old sheet is dropped only after its index entries are gone.
    m_spriteSheets[key] = sheet;
    return sheet.get();
}

CompoSpriteSet* Resources::createCompoSpriteSet(const lang::String& file, bool reload) {
    lang::String key = keyOf(file);
    lang::String path = resolve(file);
    if (!reload) {
        if (const lang::Ptr<CompoSpriteSet>* old = m_compoSpriteSets.find(key))
            return old->get();
    }
    // The set is given this registry, whose SpriteProvider side is getSprite.
    lang::Ptr<CompoSpriteSet> set = new CompoSpriteSet(path, this);
    if (m_compoSpriteSets.containsKey(key))
        unindex(SpriteEntry::COMPOSITE, key);
    index(set.get(), key);
    m_compoSpriteSets[key] = set;
    return set.get();
}

IFont* Resources::createBitmapFont(const lang::String& file, bool reload) {
    lang::String key = keyOf(file);
    lang::String path = resolve(file);
    if (!reload) {
        if (const lang::Ptr<IFont>* old = m_fonts.find(key))
            return old->get();
    }
    // Fonts are not indexed. Replacing a font under the same key leaves m_currentFont holding the
    // old font until useFont is called again.
    lang::Ptr<IFont> font = new BitmapFont(m_context, path);
    m_fonts[key] = font;
    return font.get();
}

TextGroupSet* Resources::createTextGroupSet(const lang::String& file, bool reload) {
    lang::String key = keyOf(file);
    lang::String path = resolve(file);
    if (!reload) {
        if (const lang::Ptr<TextGroupSet>* old = m_textGroupSets.find(key))
            return old->get();
    }
    lang::Ptr<TextGroupSet> set = new TextGroupSet(path);
    set->readLanguages();
    m_textGroupSets[key] = set;
    return set.get();
}

void Resources::releaseSpriteSheet(const lang::String& name) {
    lang::String key = keyOf(name);
    // The argument goes through keyOf as well, so a release by file path and a release by base
    // name refer to the same sheet.
    if (!m_spriteSheets.containsKey(key))
        return;
    lang::debugPrint("Releasing spritesheet %s\n", name.c_str());
    unindex(SpriteEntry::SPRITE, key);
    m_spriteSheets.remove(key);
}

void Resources::releaseCompoSpriteSet(const lang::String& name) {
    lang::String key = keyOf(name);
    if (!m_compoSpriteSets.containsKey(key))
        return;
    lang::debugPrint("Releasing spritesheet %s\n", name.c_str());
    unindex(SpriteEntry::COMPOSITE, key);
    m_compoSpriteSets.remove(key);
}

void Resources::releaseFont(const lang::String& name) {
    lang::String key = keyOf(name);
    if (!m_fonts.containsKey(key))
        return;
    lang::debugPrint("Releasing font %s\n", name.c_str());
    // m_currentFont holds its own reference, so a released current font is still used by
    // drawString.
    m_fonts.remove(key);
}

void Resources::releaseTextGroupSet(const lang::String& name) {
    lang::String key = keyOf(name);
    if (!m_textGroupSets.containsKey(key))
        return;
    lang::debugPrint("Releasing textgroupset %s\n", name.c_str());
    m_textGroupSets.remove(key);
}

Sprite* Resources::getSprite(const lang::String& name) {
    // A composite of the same name gives null here rather than a pointer cast to the wrong type.
    const SpriteEntry& e = m_spriteIndex.get(name);
    return e.type == SpriteEntry::SPRITE ? static_cast<Sprite*>(e.object) : nullptr;
}

CompoSprite* Resources::getCompoSprite(const lang::String& name) const {
    const SpriteEntry& e = m_spriteIndex.get(name);
    return e.type == SpriteEntry::COMPOSITE ? static_cast<CompoSprite*>(e.object) : nullptr;
}

SpriteSheet* Resources::getSpriteSheetOf(const lang::String& name) const {
    const SpriteEntry& e = m_spriteIndex.get(name);
    // The owner key leads back to the defining sheet's table entry.
    return e.type == SpriteEntry::SPRITE ? spriteSheet(e.owner) : nullptr;
}

CompoSpriteSet* Resources::getCompoSetOf(const lang::String& name) const {
    const SpriteEntry& e = m_spriteIndex.get(name);
    return e.type == SpriteEntry::COMPOSITE ? compoSpriteSet(e.owner) : nullptr;
}

void Resources::drawSprite(const lang::String& name, float x, float y, int vertical, int horizontal) {
    const SpriteEntry& e = m_spriteIndex.get(name);
    if (e.type == SpriteEntry::SPRITE)
        static_cast<Sprite*>(e.object)->draw(m_context, x, y, vertical, horizontal);
    else if (e.type == SpriteEntry::COMPOSITE)
        static_cast<CompoSprite*>(e.object)->draw(m_context, x, y, vertical, horizontal);
}

void Resources::drawSprite(const lang::String& name, float x, float y, float width, float height, int vertical,
                           int horizontal) {
    const SpriteEntry& e = m_spriteIndex.get(name);
    if (e.type == SpriteEntry::SPRITE)
        static_cast<Sprite*>(e.object)->draw(m_context, x, y, width, height, vertical, horizontal);
    else if (e.type == SpriteEntry::COMPOSITE)
        static_cast<CompoSprite*>(e.object)->draw(m_context, x, y, vertical, horizontal);
}

int Resources::spriteWidth(const lang::String& name) const {
    const SpriteEntry& e = m_spriteIndex.get(name);
    if (e.type == SpriteEntry::SPRITE)
        return static_cast<Sprite*>(e.object)->width();
    if (e.type == SpriteEntry::COMPOSITE)
        return static_cast<CompoSprite*>(e.object)->width();
    return 0;
}

int Resources::spriteHeight(const lang::String& name) const {
    const SpriteEntry& e = m_spriteIndex.get(name);
    if (e.type == SpriteEntry::SPRITE)
        return static_cast<Sprite*>(e.object)->height();
    if (e.type == SpriteEntry::COMPOSITE)
        return static_cast<CompoSprite*>(e.object)->height();
    return 0;
}

int Resources::spritePivotX(const lang::String& name) const {
    const SpriteEntry& e = m_spriteIndex.get(name);
    if (e.type == SpriteEntry::SPRITE)
        return static_cast<Sprite*>(e.object)->pivotX();
    if (e.type == SpriteEntry::COMPOSITE)
        return static_cast<CompoSprite*>(e.object)->originX();
    return 0;
}

int Resources::spritePivotY(const lang::String& name) const {
    const SpriteEntry& e = m_spriteIndex.get(name);
    if (e.type == SpriteEntry::SPRITE)
        return static_cast<Sprite*>(e.object)->pivotY();
    if (e.type == SpriteEntry::COMPOSITE)
        return static_cast<CompoSprite*>(e.object)->originY();
    return 0;
}

lang::String Resources::getString(const lang::String& setName, const lang::String& key) {
    TextGroupSet* set = textGroupSet(setName);
    if (!set)
        return key;
    // m_locale is en_EN until useLocale changes it.
    return set->get(m_locale)->get(key);
}

void Resources::loadLocale(const lang::String& setName, const lang::String& language) {
    TextGroupSet* set = textGroupSet(setName);
    if (!set)
        return;
    // Releasing every group before the load keeps groups of earlier languages from piling up.
    set->release(TextGroupSet::ALL);
    set->load(language);
}

void Resources::drawString(const lang::String& setName, const lang::String& key, float x, float y, int vertical,
                           int horizontal) {
    // The check comes before the text lookup, so a missing font throws even for an unknown set.
    if (!m_currentFont)
        throw lang::Exception("No font is set while trying to draw string");
    lang::String text = getString(setName, key);
    m_currentFont->drawString(m_context, text, x, y, vertical, horizontal);
}

void Resources::useFont(const lang::String& name) {
    // Unlike the create and release calls, the name is used as given, without keyOf: "main" finds
    // the font loaded from ui/main.fnt, while "ui/main.fnt" finds nothing.
    if (const lang::Ptr<IFont>* font = m_fonts.find(name)) {
        m_currentFont = *font;
        m_currentFontName = name;
    }
}

void Resources::setClipRect(float x, float y, float width, float height) {
    // Values are truncated toward zero: x 10.7 with width 5.6 gives x0 10 and x1 16 (from 16.3).
    m_clip[0] = static_cast<int>(x);
    m_clip[1] = static_cast<int>(y);
    m_clip[2] = static_cast<int>(x + width);
    m_clip[3] = static_cast<int>(y + height);
    // Without a context only the stored rectangle changes, and clipRect still reports it.
    if (m_context) {
        gr::DrawState2D* state = m_context->get2DState();
        for (int i = 0; i < 4; ++i)
            state->clip[i] = m_clip[i];
    }
}

// This and the three lookups below take a registry key, not a file path, and return null when
// nothing is registered under it.
SpriteSheet* Resources::spriteSheet(const lang::String& key) const {
    const lang::Ptr<SpriteSheet>* s = m_spriteSheets.find(key);
    return s ? s->get() : nullptr;
}

CompoSpriteSet* Resources::compoSpriteSet(const lang::String& key) const {
    const lang::Ptr<CompoSpriteSet>* s = m_compoSpriteSets.find(key);
    return s ? s->get() : nullptr;
}

IFont* Resources::font(const lang::String& key) const {
    const lang::Ptr<IFont>* f = m_fonts.find(key);
    return f ? f->get() : nullptr;
}

TextGroupSet* Resources::textGroupSet(const lang::String& key) const {
    const lang::Ptr<TextGroupSet>* s = m_textGroupSets.find(key);
    return s ? s->get() : nullptr;
}

} // namespace game
