// tvhtool package: packs a game for its players. The game (a source folder
// with build.lua, or a built game) becomes OUT/<id>/: the game's config.lua and
// its data as a bundle with checksums, the engine binary, a launcher that runs
// the engine on the game from wherever the folder is, the icon, a menu entry
// and a README; then OUT/<id>.tar.gz of that folder and, with --deb, a .deb
// that installs the same game and depends on the engine's package instead of
// carrying the engine.
#include "Command.h"
#include "DataCrypt.h"
#include "ElfNeeds.h"
#include "PackageDescription.h"
#include "PlayerFiles.h"
#include "Subprocess.h"

#include "lang/Throwable.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tvhtool {

namespace fs = std::filesystem;

namespace {

// The output folder's list of the game folders this command made, so that
// packing again may replace them; any other folder in the way is left alone.
const char* const PACKAGE_MARK = ".tvhtool-package";
// The engine's Debian package, which a game's .deb depends on.
const char* const ENGINE_PACKAGE = "tarvenholt";

[[noreturn]] void fail(const std::string& what) { throw lang::Exception(lang::Format("{0}", what.c_str())); }

struct Options {
    fs::path src, out, engine;
    PackageOverrides overrides;
    bool deb = false;
};

void runTool(const char* command, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (findCommand(command)->run(static_cast<int>(args.size()), argv.data()) != 0)
        fail(std::string("tvhtool ") + command + " failed");
}

// Everything packing needs of `tvhtool build`: the source folder built into
// out as its build.lua says.
void buildGame(const fs::path& src, const fs::path& out) { runTool("build", {src.string(), out.string()}); }

void writeText(const fs::path& path, const std::string& text, fs::perms mode = fs::perms(0644)) {
    writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    fs::permissions(path, mode);
}

// Files 0644 (programs 0755) and folders 0755 whatever the umask: the
// archive and the package hand these modes to players.
void settleModes(const fs::path& folder) {
    fs::permissions(folder, fs::perms(0755));
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        bool program = e.is_directory() || (e.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
        fs::permissions(e.path(), fs::perms(program ? 0755 : 0644));
    }
}

// The data files a bundle index names ("data file,name,offset,size" groups),
// each checked to lie in the index's folder.
std::vector<std::string> bundleDataFiles(const fs::path& index) {
    std::vector<uint8_t> bytes = readFileBytes(index);
    std::string text(bytes.begin(), bytes.end());
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text + "\n") {
        if (c == ',' || c == '\n' || c == '\r') {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (tokens.empty() || tokens.size() % 4 != 0)
        fail(index.string() + ": damaged bundle index (a group of four cut short, or none)");
    std::set<std::string> files;
    for (size_t i = 0; i < tokens.size(); i += 4) {
        fs::path file = fs::path(tokens[i]).lexically_normal();
        if (file.is_absolute() || file.has_parent_path() || file.filename() == "..")
            fail(index.string() + ": the data file \"" + tokens[i] + "\" is not in the index's folder");
        if (!fs::is_regular_file(index.parent_path() / file))
            fail(index.string() + ": names the data file " + tokens[i] + ", which is missing");
        files.insert(file.string());
    }
    return std::vector<std::string>(files.begin(), files.end());
}

bool isBuildMark(const fs::path& p) { return p.filename().string().rfind(".tvhtool-", 0) == 0; }

fs::path findEngine(const fs::path& given) {
    std::error_code ec;
    if (!given.empty()) {
        if (!fs::is_regular_file(given, ec))
            fail(given.string() + ": no such engine binary");
        return given;
    }
    // Installed by `make install`, the engine sits beside the tool; by the
    // engine's package, in /usr/games; in a build tree, where the build put it.
    fs::path tools = fs::read_symlink("/proc/self/exe", ec).parent_path();
    for (const fs::path& candidate :
         {tools / "tarvenholt", tools / "../games/tarvenholt", tools / TVH_ENGINE_FROM_TOOL})
        if (fs::is_regular_file(candidate, ec))
            return candidate.lexically_normal();
    fail("cannot find the engine (tarvenholt) beside tvhtool; give --engine FILE");
}

// The library folder of Debian's multiarch layout for an architecture.
std::string multiarchFolder(const std::string& architecture) {
    const std::pair<const char*, const char*> triplets[] = {{"amd64", "/x86_64-linux-gnu/"},
                                                            {"arm64", "/aarch64-linux-gnu/"},
                                                            {"riscv64", "/riscv64-linux-gnu/"},
                                                            {"ppc64el", "/powerpc64le-linux-gnu/"},
                                                            {"s390x", "/s390x-linux-gnu/"}};
    for (const auto& [name, folder] : triplets)
        if (architecture == name)
            return folder;
    return "/";
}

// The Debian package that holds a library of the architecture on this
// machine, or "" when dpkg does not know it. dpkg-query answers with lines
// "package[:arch]: path", the library of other architectures among them.
std::string packageOf(const std::string& soname, const std::string& architecture) {
    ProcessResult r = runProcess({"dpkg-query", "-S", "*/" + soname});
    std::istringstream lines(r.output);
    std::string line, found;
    while (r.status == 0 && std::getline(lines, line)) {
        size_t path = line.find(": /");
        if (path == std::string::npos)
            continue;
        std::string package = line.substr(0, line.find(':'));
        if (line.find(multiarchFolder(architecture), path) != std::string::npos ||
            line.compare(package.size(), architecture.size() + 1, ":" + architecture) == 0)
            return package;
        if (found.empty() && line.find("/lib32/", path) == std::string::npos &&
            line.find("/libx32/", path) == std::string::npos)
            found = package;
    }
    return found;
}

long long installedKiB(const fs::path& root) {
    long long kib = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
        kib += e.is_regular_file() ? static_cast<long long>((e.file_size() + 1023) / 1024) : 1;
    return kib;
}

class GamePackager {
public:
    explicit GamePackager(const Options& o)
        : m_o(o), m_out(fs::absolute(o.out)), m_engine(fs::absolute(findEngine(o.engine))) {}

    void run();

private:
    Options m_o;
    fs::path m_out, m_engine, m_folder;
    PackageDescription m_p;

    fs::path builtGame();
    void prepareFolder();
    void stageGame(const fs::path& built, const fs::path& game);
    void bundleLoose(const fs::path& data, const fs::path& to);
    void copyEngine(const fs::path& to);
    std::string iconFile() const { return m_p.id + m_p.icon.extension().string(); }
    void writeArchive();
    void writeDeb();
};

// A source folder is built first, into a folder of OUT that keeps the
// build's cache for the next time; a built game is taken as it is.
fs::path GamePackager::builtGame() {
    std::error_code ec;
    if (fs::is_regular_file(m_o.src / "build.lua", ec)) {
        fs::path built = m_out / ".tvhtool-build";
        buildGame(m_o.src, built);
        m_p = describePackage(built / "config.lua", m_o.src / "build.lua", m_o.overrides);
        return built;
    }
    if (!fs::is_regular_file(m_o.src / "config.lua", ec))
        fail(m_o.src.string() + " holds neither build.lua (a game's source) nor config.lua (a built game)");
    m_p = describePackage(m_o.src / "config.lua", fs::path(), m_o.overrides);
    return m_o.src;
}

void GamePackager::prepareFolder() {
    m_folder = m_out / m_p.id;
    std::error_code ec;
    std::string made;
    if (fs::exists(m_out / PACKAGE_MARK, ec)) {
        std::vector<uint8_t> bytes = readFileBytes(m_out / PACKAGE_MARK);
        made.assign(bytes.begin(), bytes.end());
    }
    bool ours = ("\n" + made).find("\n" + m_p.id + "\n") != std::string::npos;
    if (fs::exists(m_folder, ec) && !ours && !fs::is_empty(m_folder, ec))
        fail(m_folder.string() + " exists and was not made by tvhtool package; remove it or pack into another folder");
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    if (!ours)
        writeText(m_out / PACKAGE_MARK, made + m_p.id + "\n");
}

void GamePackager::bundleLoose(const fs::path& data, const fs::path& to) {
    fs::path loose = m_out / ".tvhtool-loose";
    fs::remove_all(loose);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(data)) {
        fs::path relative = fs::relative(e.path(), data);
        if (!e.is_regular_file() || isBuildMark(relative))
            continue;
        fs::create_directories((loose / relative).parent_path());
        fs::copy_file(e.path(), loose / relative);
    }
    if (!fs::exists(loose))
        fail(data.string() + ": the data folder is empty");
    runTool("bundle", {loose.string(), to.string()});
    fs::remove_all(loose);
}

// config.lua and the data folder as a bundle, and the checksums the launcher
// compares the bundle with before each start.
void GamePackager::stageGame(const fs::path& built, const fs::path& game) {
    fs::path data = built / m_p.dataPath, to = game / m_p.dataPath;
    std::error_code ec;
    if (!fs::is_directory(data, ec))
        fail(data.string() + ": no such folder (config.lua's datapath)");
    fs::create_directories(to);
    fs::copy_file(built / "config.lua", game / "config.lua");
    if (fs::exists(data / "bundleIndex.idx", ec)) {
        for (const std::string& file : bundleDataFiles(data / "bundleIndex.idx"))
            fs::copy_file(data / file, to / file);
        fs::copy_file(data / "bundleIndex.idx", to / "bundleIndex.idx");
    } else {
        bundleLoose(data, to);
    }
    std::vector<std::string> args = {"sha256sum", "--"};
    for (const fs::directory_entry& e : fs::directory_iterator(to))
        args.push_back(fs::relative(e.path(), game).generic_string());
    std::sort(args.begin() + 2, args.end());
    writeText(game / "bundle.sha256", runChecked(args, game));
}

// Stripped when strip is at hand: the build's binary carries its debugging
// information, which players do not need.
void GamePackager::copyEngine(const fs::path& to) {
    ProcessResult stripped = runProcess({"strip", "--strip-all", "-o", to.string(), m_engine.string()});
    if (stripped.status != 0) {
        std::printf("strip failed or is missing: the engine is copied as it is\n");
        fs::copy_file(m_engine, to, fs::copy_options::overwrite_existing);
    }
    fs::permissions(to, fs::perms(0755));
}

void GamePackager::writeArchive() {
    fs::path archive = m_out / (m_p.id + ".tar.gz");
    runChecked({"tar", "--sort=name", "--owner=0", "--group=0", "--numeric-owner", "-czf", archive.string(), "-C",
                m_out.string(), m_p.id});
    std::printf("%s: the folder packed for players (%lld bytes)\n", archive.string().c_str(),
                static_cast<long long>(fs::file_size(archive)));
}

// The game as installed files: the launcher in /usr/games, the game in
// /usr/share/games/<id>, the menu entry, the icon and the README; the engine
// comes from its own package.
void GamePackager::writeDeb() {
    fs::path root = m_out / ".tvhtool-deb";
    fs::remove_all(root);
    fs::path games = root / "usr/games", share = root / "usr/share";
    fs::create_directories(games);
    fs::create_directories(share / "games");
    fs::copy(m_folder / "game", share / "games" / m_p.id, fs::copy_options::recursive);
    // The engine's package puts the engine beside the launcher, in /usr/games.
    LauncherLayout layout{"tarvenholt", "../share/games/" + m_p.id, false, ""};
    writeText(games / m_p.id, launcherScript(m_p, layout), fs::perms(0755));
    writeText(share / "applications" / (m_p.id + ".desktop"), desktopEntry(m_p));
    std::string size = m_p.iconSize ? std::to_string(m_p.iconSize) + "x" + std::to_string(m_p.iconSize) : "scalable";
    fs::path icons = share / "icons/hicolor" / size / "apps";
    fs::create_directories(icons);
    fs::copy_file(m_p.icon, icons / iconFile());
    writeText(share / "doc" / m_p.id / "README", playerReadme(m_p, "", {}, false));
    writeText(share / "doc" / m_p.id / "copyright", gameCopyright(m_p));
    settleModes(root);

    std::vector<std::string> md5 = {"md5sum", "--"};
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / "usr"))
        if (e.is_regular_file())
            md5.push_back(fs::relative(e.path(), root).generic_string());
    std::sort(md5.begin() + 2, md5.end());
    fs::create_directories(root / "DEBIAN");
    writeText(root / "DEBIAN/md5sums", runChecked(md5, root));
    writeText(root / "DEBIAN/control", debianControl(m_p, TVH_VERSION, installedKiB(root / "usr")));
    fs::permissions(root / "DEBIAN", fs::perms(0755));

    fs::path deb = m_out / (m_p.id + "_" + m_p.version + "_all.deb");
    runChecked({"dpkg-deb", "--root-owner-group", "-Zxz", "--build", root.string(), deb.string()});
    fs::remove_all(root);
    std::printf("%s: installs the game; depends on %s (>= %s)\n", deb.string().c_str(), ENGINE_PACKAGE, TVH_VERSION);
}

void GamePackager::run() {
    fs::path built = builtGame();
    // The launcher, named after the game, sits beside the engine and the
    // game's folder; the engine's name is its package's name too.
    if (m_p.id == ENGINE_PACKAGE || m_p.id == "game")
        fail("the game's id \"" + m_p.id +
             "\" would clash with the engine or the game's folder; give another "
             "package.id in build.lua");
    if (m_o.deb && m_p.maintainer.empty())
        fail("--deb needs the package's maintainer: give package.maintainer = \"Name <address>\" in build.lua, "
             "or --maintainer");
    prepareFolder();
    stageGame(built, m_folder / "game");
    copyEngine(m_folder / "tarvenholt");
    ElfNeeds needs = readElfNeeds(m_folder / "tarvenholt");
    std::vector<SharedLibrary> libraries;
    for (const std::string& soname : needs.libraries)
        libraries.push_back({soname, packageOf(soname, needs.architecture)});
    writeText(m_folder / m_p.id, launcherScript(m_p, {"tarvenholt", "game", true, iconFile()}), fs::perms(0755));
    fs::copy_file(m_p.icon, m_folder / iconFile());
    writeText(m_folder / (m_p.id + ".desktop"), desktopEntry(m_p));
    writeText(m_folder / "README.txt", playerReadme(m_p, needs.architecture, libraries, true));
    settleModes(m_folder);
    std::printf("%s: %s %s for players; they start ./%s\n", m_folder.string().c_str(), m_p.name.c_str(),
                m_p.version.c_str(), m_p.id.c_str());
    writeArchive();
    if (m_o.deb)
        writeDeb();
}

// False on bad usage.
bool parseOptions(int argc, char** argv, Options& o) {
    std::vector<std::string> rest;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--deb")
            o.deb = true;
        else if (a == "--version" && hasValue)
            o.overrides.version = argv[++i];
        else if (a == "--icon" && hasValue)
            o.overrides.icon = fs::absolute(argv[++i]);
        else if (a == "--maintainer" && hasValue)
            o.overrides.maintainer = argv[++i];
        else if (a == "--engine" && hasValue)
            o.engine = argv[++i];
        else if (a.rfind("-", 0) == 0)
            return false;
        else
            rest.push_back(a);
    }
    if (rest.size() != 2)
        return false;
    o.src = rest[0];
    o.out = rest[1];
    return true;
}

} // namespace

int runPackage(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o))
        return usageError(*findCommand("package"));
    GamePackager(o).run();
    return 0;
}

} // namespace tvhtool
