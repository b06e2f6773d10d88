/*
 * Exercises the image, text and drawing caches, the saving of text files and the path helpers,
 * against temporary data and user folders. Each load is judged by its result and by the log lines
 * it leaves, since a cache hit logs nothing. Counts run over the whole captured log until a test
 * clears it, so later expectations include earlier loads. Drawings are parsed from the text cache,
 * so one drawing request can touch two caches.
 */
#include "app/files/Assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/AssetsTestSupport.h"
#include "app/files/ScriptFiles.h"
#include "geometry/svg/SVG.h"
#include "platform/gfx/Image.h"

namespace {

constexpr const char* kSquareSvg =
    "<svg width=\"20\" height=\"10\"><g id=\"base\"><rect x=\"0\" y=\"0\" width=\"20\" height=\"10\"/></g></svg>";

TEST_F(AssetsTest, ImagesAreLoadedOnceWhileCachingAndAgainWhenNot) {
  WritePng("gfx/a.png", 6, 4);
  ImageRef first = LoadImageAsset("gfx/a.png");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Width(), 6);
  // The handle is half the size: 6 by 4 gives (3, 2).
  EXPECT_FLOAT_EQ(first->HandleX(), 3);  // centred
  EXPECT_FLOAT_EQ(first->HandleY(), 2);
  // Masking with both flags and comparing with both requires each to be set. Testing for non-zero
  // would pass with just one.
  EXPECT_EQ(first->GetTexture()->Flags() & (kTextureFilter | kTextureMipmap), kTextureFilter | kTextureMipmap);
  EXPECT_EQ(LoadImageAsset("gfx/a.png"), first);
  EXPECT_EQ(Count("loading gfx : 'gfx/a.png'"), 1);

  // Keys are exact texts: "./" makes another entry.
  LoadImageAsset("./gfx/a.png");
  EXPECT_EQ(Count("loading gfx : './gfx/a.png'"), 1);

  SetAssetCaching(false);
  ImageRef second = LoadImageAsset("gfx/a.png");
  ImageRef third = LoadImageAsset("gfx/a.png");
  // One load from the start of the test and two with caching off. Loads made while caching is off
  // still store their result, which is why the third image is the one found afterwards.
  EXPECT_EQ(Count("loading gfx : 'gfx/a.png'"), 3);
  EXPECT_NE(second, first);
  EXPECT_NE(third, second);
  SetAssetCaching(true);
  EXPECT_EQ(LoadImageAsset("gfx/a.png"), third) << "the cache holds the newest";
}

TEST_F(AssetsTest, FailuresAreReportedOnceAndRemembered) {
  EXPECT_EQ(LoadImageAsset("gfx/missing.png"), nullptr);
  EXPECT_EQ(LoadImageAsset("gfx/missing.png"), nullptr);
  // Both requests return null, but only the first tries the file: the null result itself is
  // cached.
  EXPECT_EQ(Count("  >>> FAILURE!"), 1);
  EXPECT_TRUE(gfx.messages.empty()) << "a missing image is the loader's one line";

  roots.WriteData("gfx/broken.png", "not an image");
  EXPECT_EQ(LoadImageAsset("gfx/broken.png"), nullptr);
  // The count goes on from the missing image, so a file that exists but cannot be decoded adds one
  // more.
  EXPECT_EQ(Count("  >>> FAILURE!"), 2);

  roots.WriteData("empty.txt", "");
  EXPECT_EQ(LoadTextAsset("empty.txt"), "");
  EXPECT_EQ(LoadTextAsset("missing.txt"), "");
  EXPECT_EQ(LoadTextAsset("empty.txt"), "");
  // One line for empty.txt and one for missing.txt, which are reported alike. The second request
  // for empty.txt is a cache hit, so an empty text counts as a cached value.
  EXPECT_EQ(Count("  >>> Empty string!"), 2);
  EXPECT_EQ(Count("loading txt : 'empty.txt'"), 1);

  // A failure cached while the file was missing stays until the cache is
  // cleared, even once the file is there.
  WritePng("gfx/missing.png", 2, 2);
  EXPECT_EQ(LoadImageAsset("gfx/missing.png"), nullptr);
  ClearImageCache();
  EXPECT_NE(LoadImageAsset("gfx/missing.png"), nullptr);
}

TEST_F(AssetsTest, TextsComeDecodedAndFromEveryKindOfPath) {
  // The three leading bytes are the UTF-8 byte order mark, which is dropped. The CR LF line ending
  // is kept.
  roots.WriteData("a.txt", "\xEF\xBB\xBFhello\r\nworld");
  roots.WriteUser("levels/b.txt", "user text");
  EXPECT_EQ(LoadTextAsset("a.txt"), "hello\r\nworld");
  EXPECT_EQ(LoadTextAsset("kestrel://internal/levels/b.txt"), "user text");
  EXPECT_EQ(LoadTextAsset(roots.User() + "levels/b.txt"), "user text");
}

TEST_F(AssetsTest, DrawingsComeThroughTheTextCacheAndKeepTheirFirstHandle) {
  roots.WriteData("gfx/sq.svg", kSquareSvg);
  SvgRef svg = LoadSvgAsset("gfx/sq.svg", 0.5f, 0.5f);
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg->width, 20);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], "loading txt : 'gfx/sq.svg'");
  EXPECT_EQ(log.lines[1], "processing svg : 'gfx/sq.svg'");
  // The path alone identifies a cached drawing. Asking with another handle returns the same
  // object, not a second one.
  EXPECT_EQ(LoadSvgAsset("gfx/sq.svg", 0.0f, 0.5f), svg);

  // Read again from the text cache: no file access, a new drawing.
  ClearSvgCache();
  SvgRef again = LoadSvgAsset("gfx/sq.svg", 0.0f, 0.5f);
  EXPECT_NE(again, svg);
  EXPECT_EQ(Count("loading txt : 'gfx/sq.svg'"), 1);
  // Emptying the drawing cache costs another parse but no second file read, since the text was
  // still cached.
  EXPECT_EQ(Count("processing svg : 'gfx/sq.svg'"), 2);

  // A text stored under a name (as a pack does) is found without a file.
  StoreTextAsset("gfx/packed.svg", kSquareSvg);
  EXPECT_EQ(LoadSvgAsset("gfx/packed.svg", 0.5f, 0.5f)->height, 10);
  EXPECT_EQ(Count("loading txt : 'gfx/packed.svg'"), 0);

  SvgRef missing = LoadSvgAsset("gfx/none.svg", 0.5f, 0.5f);
  ASSERT_TRUE(missing) << "an empty drawing, not none";
  EXPECT_TRUE(missing->layers.empty());
}

TEST_F(AssetsTest, UncacheDropsAnExactEntryElseEveryEntryBelowThePrefix) {
  const std::vector<std::string> keys = {"levels/", "levels/a.txt", "levels/b/c.txt", "old/levels/d.txt", "levelsx"};
  auto reset = [&] {
    // No key is the empty text, so "" acts as a prefix of every key and empties the cache between
    // cases.
    UncacheAsset("");
    for (const auto& key : keys) StoreTextAsset(key, "text of " + key);
    log.lines.clear();
  };
  // Which keys must be read again after uncaching the given path.
  struct Case {
    std::string path;
    std::vector<std::string> dropped;
  } cases[] = {
      {"levels/a.txt", {"levels/a.txt"}},
      {"levels/", {"levels/"}},  // an exact entry goes alone
      {"levels/b", {"levels/b/c.txt"}},
      {"levels", {"levels/", "levels/a.txt", "levels/b/c.txt", "levelsx"}},
      {"", {"levels/", "levels/a.txt", "levels/b/c.txt", "old/levels/d.txt", "levelsx"}},
  };
  // Prefixes are compared as plain text, with no regard for folder boundaries: "levels" also drops
  // "levelsx", but not "old/levels/d.txt", which merely contains it. An exact match wins over the
  // prefix rule, so "levels/" leaves "levels/a.txt" in place.
  for (const auto& c : cases) {
    reset();
    UncacheAsset(c.path);
    for (const auto& key : keys) {
      bool dropped = std::find(c.dropped.begin(), c.dropped.end(), key) != c.dropped.end();
      // None of the keys has a file behind it, so a dropped key reads as the empty text and a kept
      // one still gives what was stored.
      EXPECT_EQ(LoadTextAsset(key), dropped ? "" : "text of " + key) << c.path << " / " << key;
    }
  }
}

// A new missing name asked for each time does not grow a cache without
// end: past the bound the least recently asked for goes (said once), while
// a name asked for all along and a stored piece stay.
TEST_F(AssetsTest, EachCacheKeepsABoundedNumberOfNamesMissingOnesIncluded) {
  roots.WriteData("gfx/kept.svg", kSquareSvg);
  WritePng("gfx/kept.png", 2, 2);
  const struct {
    const char* kind;
    const char* loadLine;  // before the path
    const char* extension;
    std::function<void(const std::string&)> load;
  } caches[] = {
      {"image", "loading gfx : '", ".png", [](const std::string& path) { LoadImageAsset(path); }},
      {"text", "loading txt : '", ".svg", [](const std::string& path) { LoadTextAsset(path); }},
      {"drawing", "processing svg : '", ".svg", [](const std::string& path) { LoadSvgAsset(path, 0.5f, 0.5f); }},
  };
  StoreTextAsset("gfx/stored.svg", kSquareSvg);
  for (const auto& cache : caches) {
    SCOPED_TRACE(cache.kind);
    log.lines.clear();
    const std::string kept = std::string("gfx/kept") + cache.extension;
    // A different name for each i, with no file behind it, so each request adds a new entry for a
    // failed load.
    const auto missing = [&](size_t i) { return "gfx/gone/" + std::to_string(i) + cache.extension; };
    // One and a half times the bound. With the 4096 named in the message that is 6144 names,
    // enough to push out the earliest ones.
    const size_t asked = kMostCachedAssets + kMostCachedAssets / 2;
    for (size_t i = 0; i < asked; ++i) {
      cache.load(missing(i));
      // Asking again every 64 names keeps this entry far from the least recently used end, however
      // many names pass through.
      if (i % 64 == 0) cache.load(kept);
    }
    // Many entries are let go in this loop, yet the message must appear once. The size in
    // megabytes is larger for images than for the other two.
    EXPECT_EQ(Count(std::string("the ") + cache.kind + " cache is full (4096 files or " +
                    (cache.kind == std::string("image") ? "512" : "96") + " MB); the least used are let go"),
              1);
    log.lines.clear();
    cache.load(missing(0));          // let go long ago
    cache.load(missing(asked - 1));  // among the newest
    cache.load(kept);
    // The first name has to be loaded again, so it had left the cache. The newest name and the one
    // asked for throughout log nothing.
    EXPECT_EQ(Count(cache.loadLine + missing(0) + "'"), 1);
    EXPECT_EQ(Count(cache.loadLine + missing(asked - 1) + "'"), 0);
    EXPECT_EQ(Count(cache.loadLine + kept + "'"), 0);
    // The loop never asks for this piece, so recent use is not what keeps it.
    EXPECT_EQ(CachedTextAsset("gfx/stored.svg"), std::string(kSquareSvg));
  }
}

TEST_F(AssetsTest, ScriptFolderListsReadThroughTheTextCache) {
  roots.WriteData("limbs/scripts.txt", "arm.mc\n");
  // The names come from scripts.txt in the folder; arm.mc itself need not exist. The final newline
  // adds no empty entry.
  EXPECT_EQ(ListScriptFiles("limbs/", ".mc"), std::vector<std::string>{"arm.mc"});
  EXPECT_EQ(Count("loading txt : 'limbs/scripts.txt'"), 1);
}

TEST_F(AssetsTest, SaveTextFileWritesMakesFoldersAndDropsTheCachedCopy) {
  const std::string folder = "kestrel://internal/levels/deep/er/";
  // Puts a stale copy in the cache under the path about to be written. Without dropping it on
  // save, the load below would still return "old".
  StoreTextAsset(folder + "map.txt", "old");
  ASSERT_TRUE(SaveTextFile(folder, "map", ".txt", "new \xC3\xA9"));
  EXPECT_EQ(ReadFile(roots.User() + "levels/deep/er/map.txt"), "new \xC3\xA9") << "UTF-8, no mark";
  EXPECT_EQ(LoadTextAsset(folder + "map.txt"), "new \xC3\xA9");
  EXPECT_EQ(Count("   Successfully saved '" + folder + "map.txt'!"), 1);
  // Nothing but the finished file may be left in the folder, so a leftover temporary file would
  // fail here.
  EXPECT_EQ(FileNames(roots.User() + "levels/deep/er"), std::vector<std::string>{"map.txt"});
}

TEST_F(AssetsTest, SaveTextFileFailuresAreReportedAndKeepTheOldFile) {
  roots.WriteUser("levels/map.txt", "old");
  // A name that would leave the folder.
  EXPECT_FALSE(SaveTextFile("kestrel://internal/levels/", "../settings", ".csv", "x"));
  ASSERT_EQ(Errors().size(), 1u);
  // rfind with position 0 matches only at the start of the line, so this checks the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(Errors()[0].rfind("ERROR: refused unsafe file name", 0), 0u);

  // A folder that cannot be made (a file stands in its way).
  roots.WriteUser("blocked", "a file");
  EXPECT_FALSE(SaveTextFile("kestrel://internal/blocked/", "map", ".txt", "x"));
  EXPECT_EQ(Count("ERROR: failed to create file 'kestrel://internal/blocked/map.txt'"), 1);

  // The target is a folder: the write fails, nothing else changes.
  std::filesystem::create_directories(roots.User() + "levels/dir.txt");
  EXPECT_FALSE(SaveTextFile("kestrel://internal/levels/", "dir", ".txt", "x"));
  EXPECT_EQ(ReadFile(roots.User() + "levels/map.txt"), "old");
  // The folder listing shows that the failed save left no extra file beside the two existing
  // entries.
  EXPECT_EQ(FileNames(roots.User() + "levels"), (std::vector<std::string>{"dir.txt", "map.txt"}));
}

// Only the last dot after the last slash starts an extension: archive.tar.gz loses just .gz, and
// the dot in reef.v2 does not count. A leading dot does, so .hidden becomes empty. In each row the
// base name is the folderless name without its extension.
TEST(AssetPaths, StripFolderExtensionAndBaseName) {
  struct Case {
    std::string path, folderless, extensionless, base;
  } cases[] = {
      {"gfx/menus/slider.svg", "slider.svg", "gfx/menus/slider", "slider"},
      {"archive.tar.gz", "archive.tar.gz", "archive.tar", "archive.tar"},
      {"levels/reef.v2/level", "level", "levels/reef.v2/level", "level"},
      {"plain", "plain", "plain", "plain"},
      {"folder/", "", "folder/", ""},
      {".hidden", ".hidden", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripFolder(c.path), c.folderless) << c.path;
    EXPECT_EQ(StripExtension(c.path), c.extensionless) << c.path;
    EXPECT_EQ(FileBaseName(c.path), c.base) << c.path;
  }
}

}  // namespace
