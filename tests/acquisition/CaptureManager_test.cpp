/*
 * Drives a CaptureManager from both ends and compares what comes out with exact expected lists. A
 * test registers sources, ties host callbacks to a reader id with startCapture, and then lets a
 * fake source relay statuses, images and plug events. The host callbacks append these to one
 * global event list, which is why the fixture clears it before each test. A derived fixture adds a
 * temporary bitmap for tests of the real file source, and a fake loader supplies plug-in libraries
 * without touching the disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BitmapBytes.h"
#include "FakeCaptureSource.h"
#include "TestMarkedImages.h"
#include "acquisition/CaptureCallbackTable.h"
#include "acquisition/CaptureManager.h"
#include "acquisition/OvCaptureFile.h"
#include "platform/ov_loader.h"

namespace {

// One host callback in comparable form. Plug and status events put their code in a and leave b at
// 0; images pack their size into a and put the resolution in b.
struct Event {
  std::string kind;
  std::string reader;
  int a;
  int b;
  bool operator==(const Event& o) const {
    return kind == o.kind && reader == o.reader && a == o.a && b == o.b;
  }
};
// Lets googletest print readable events when two lists differ.
std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << e.kind << "(" << e.reader << "," << e.a << "," << e.b << ")";
}

std::vector<Event> events;
void host_plug(const char* r, int e) { events.push_back({"plug", r, e, 0}); }
void host_status(const char* r, int e) { events.push_back({"status", r, e, 0}); }
void other_status(const char* r, int e) { events.push_back({"other", r, e, 0}); }
std::vector<unsigned char> lastPixels;
void host_image(const char* r, int w, int h, unsigned char* pixels, int res) {
  // Packs both sides into one number: 3 x 2 becomes 3002. Heights must stay below 1000 for the
  // packed value to be unambiguous.
  events.push_back({"image", r, w * 1000 + h, res});
  lastPixels.assign(pixels, pixels + w * h);
}

// Stands in for the library's folder and the dynamic loader.
class FakeLoader : public LoaderApi {
 public:
  std::string moduleFolder() override { return folder; }
  std::vector<std::string> listPlugins(const std::string& f) override {
    ++listings;
    return f == folder ? files : std::vector<std::string>{};
  }
  // The handle is the address of the map's value, which symbol() casts back to read the entry
  // point. A path missing from the map acts as a library that does not load.
  void* open(const std::string& path) override {
    auto it = libraries.find(path);
    return it == libraries.end() ? nullptr : &it->second;
  }
  void* symbol(void* library, const char* name) override {
    // A null entry models a library that loads but does not export getCapPlugins.
    auto* entry = static_cast<GetCapPluginsFunction*>(library);
    return std::string(name) == "getCapPlugins" && *entry ? reinterpret_cast<void*>(*entry) : nullptr;
  }
  std::string folder;
  std::vector<std::string> files;
  std::map<std::string, GetCapPluginsFunction> libraries;
  int listings = 0;
};

class CaptureManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { events.clear(); }
  void TearDown() override { manager.destroy(); }
  // Registers a fake and returns the pointer for inspection. The test does not delete the source,
  // and must not use the pointer after the manager is destroyed.
  FakeCaptureSource* add(const std::string& name) {
    auto* s = new FakeCaptureSource(name);
    EXPECT_EQ(manager.addSource(s), 0);
    return s;
  }
  // Declared before the manager, which is constructed with it, so that it also outlives the
  // manager.
  FakeLoader loader;
  CaptureManager manager{loader};
};

TEST_F(CaptureManagerTest, ReaderIdsReachTheSourceOfTheirFirstFourCharacters) {
  FakeCaptureSource* file = add("File");
  // A name of five characters can never match, because lookup compares only the first four of the
  // reader id: "Abcde" is searched for as "Abcd".
  FakeCaptureSource* longName = add("Abcde");
  EXPECT_EQ(manager.startCapture("File7", host_status, host_image), 0);
  EXPECT_EQ(file->lastReader, "File7");
  EXPECT_EQ(file->lastReserved, 0);
  EXPECT_EQ(manager.startCapture("Abcde", host_status, host_image), -204);
  EXPECT_EQ(manager.startCapture("Fil", host_status, host_image), -204);
  EXPECT_EQ(manager.stopCapture("Abcde1"), -204);
  EXPECT_EQ(manager.stopCapture("File7"), 0);
  EXPECT_EQ(longName->starts, 0);
  EXPECT_EQ(file->stops, 1);
}

TEST_F(CaptureManagerTest, SourceResultsAreTranslated) {
  FakeCaptureSource* s = add("Fake");
  // Source code on the left, public code on the right. The last two pairs, -99 and 5, stand for
  // values without a translation of their own: both become -113, so a positive result does not
  // count as success.
  const std::pair<int, int> table[] = {{0, 0},      {-16, -4},  {-15, -3},   {-14, -8}, {-13, -201},
                                       {-10, -107}, {-4, -204}, {-2, -7},    {-99, -113}, {5, -113}};
  for (const auto& [source, public_code] : table) {
    s->startResult = s->stopResult = source;
    EXPECT_EQ(manager.startCapture("Fake1", host_status, host_image), public_code) << source;
    EXPECT_EQ(manager.stopCapture("Fake1"), public_code) << source;
  }
}

TEST_F(CaptureManagerTest, EachReaderHasItsOwnCallbacks) {
  FakeCaptureSource* s = add("Fake");
  ASSERT_EQ(manager.startCapture("Fake1", host_status, host_image), 0);
  ASSERT_EQ(manager.startCapture("Fake2", other_status, nullptr), 0);
  unsigned char px[6] = {};
  s->status("Fake1", 7);
  s->status("Fake2", 8);
  s->image("Fake1", 3, 2, px, 500, 600);  // resY is not passed on
  s->image("Fake2", 3, 2, px, 500, 600);  // no image callback: dropped
  s->status("Fake9", 9);                  // unknown reader: dropped
  s->image(nullptr, 3, 2, px, 500, 600);
  // Of the six relays above three arrive. The order matters too, since the whole list is compared.
  EXPECT_EQ(events, (std::vector<Event>{{"status", "Fake1", 7, 0}, {"other", "Fake2", 8, 0},
                                        {"image", "Fake1", 3002, 500}}));
  // Starting again overwrites the reader's callbacks.
  events.clear();
  ASSERT_EQ(manager.startCapture("Fake1", other_status, host_image), 0);
  s->status("Fake1", 1);
  EXPECT_EQ(events, (std::vector<Event>{{"other", "Fake1", 1, 0}}));
}

TEST_F(CaptureManagerTest, AThirtyThirdReaderIsRefusedBeforeTheSourceStarts) {
  FakeCaptureSource* s = add("Fake");
  for (int i = 0; i < CaptureCallbackTable::kRecords; ++i) {
    ASSERT_EQ(manager.startCapture(("Fake" + std::to_string(i)).c_str(), host_status, host_image), 0);
  }
  EXPECT_EQ(manager.startCapture("Fake0", host_status, host_image), 0);  // reuses its record
  // Remembered to show that the refused start never reaches the source: a full table must be
  // noticed before the device is started.
  const int starts = s->starts;
  EXPECT_EQ(manager.startCapture("FakeMore", host_status, host_image), -7);
  EXPECT_EQ(s->starts, starts);
  // A new manager starts with every record free.
  FakeLoader otherLoader;
  // Not the fixture's manager, so TearDown does not cover it and the test has to destroy it
  // itself.
  CaptureManager fresh(otherLoader);
  auto* t = new FakeCaptureSource("Fake");
  fresh.addSource(t);
  EXPECT_EQ(fresh.startCapture("FakeMore", host_status, host_image), 0);
  fresh.destroy();
}

TEST_F(CaptureManagerTest, InitialisationAnnouncesReadersOnce) {
  FakeCaptureSource* a = add("Aaaa");
  a->announce = "Aaaa1";
  EXPECT_EQ(manager.finalizeSources(), -2);
  EXPECT_EQ(manager.initializeSources(host_plug), 0);
  // The second call must neither initialise the source again nor repeat its announcement; the
  // counter and the event list below check both.
  EXPECT_EQ(manager.initializeSources(host_plug), -113);
  EXPECT_EQ(a->initializations, 1);
  FakeCaptureSource* b = add("Bbbb");  // added while initialised: initialised at once
  // The host callback given to initializeSources also serves sources added later.
  b->plug("Bbbb1", 4);
  EXPECT_EQ(b->initializations, 1);
  EXPECT_EQ(events, (std::vector<Event>{{"plug", "Aaaa1", 1, 0}, {"plug", "Bbbb1", 4, 0}}));
  EXPECT_EQ(manager.finalizeSources(), 0);
  EXPECT_EQ(manager.finalizeSources(), -2);
  EXPECT_EQ(a->finalizations, 1);
  EXPECT_EQ(b->finalizations, 1);
}

TEST_F(CaptureManagerTest, ASecondSourceOfANameIsRefused) {
  FakeCaptureSource* first = add("Fake");
  ASSERT_EQ(manager.initializeSources(host_plug), 0);
  // May live on the stack only because it is refused: the manager does not take over a source it
  // turns down.
  FakeCaptureSource second("Fake");
  EXPECT_EQ(manager.addSource(&second), -113);
  // The manager is already initialised and would start an accepted source at once, so 0 shows that
  // the name is checked first.
  EXPECT_EQ(second.initializations, 0);
  EXPECT_EQ(first->finalizations, 0);
  EXPECT_EQ(manager.startCapture("Fake1", host_status, host_image), 0);
  EXPECT_EQ(first->starts, 1);
  EXPECT_EQ(second.starts, 0);
  // The same pointer again is no conflict, unlike another source of the same name. It succeeds
  // without a second initialisation.
  EXPECT_EQ(manager.addSource(first), 0);  // already registered
  EXPECT_EQ(first->initializations, 1);
  EXPECT_EQ(manager.addSource(nullptr), -5);
}

// What sources relay reaches the host only when a host can take it: an
// image refused becomes the status event OV_CAPTURE_EVENT_IMAGE_REFUSED for
// its reader, and events without a reader id are dropped.
TEST_F(CaptureManagerTest, RelayedImagesAreCheckedBeforeTheHost) {
  FakeCaptureSource* s = add("Fake");
  ASSERT_EQ(manager.initializeSources(host_plug), 0);
  ASSERT_EQ(manager.startCapture("Fake1", host_status, host_image), 0);
  // host_image copies width * height bytes, so the buffer must cover the 65535 x 1 case. The
  // larger sizes in the table are refused before anything is copied.
  std::vector<unsigned char> px(65535, 5);  // the largest image relayed below
  const struct {
    int width, height;
    unsigned char* pixels;
    int resolution;
    bool relayed;
  } cases[] = {
      {3, 2, px.data(), 500, true},          {1, 1, px.data(), 50, true},
      {3, 2, px.data(), 5000, true},         {3, 2, px.data(), -1, true},  // not known
      {65535, 1, px.data(), 500, true},      {-5, 2, px.data(), 500, false},
      {3, 0, px.data(), 500, false},         {0, 0, px.data(), 500, false},
      {3, 2, nullptr, 500, false},           {3, 2, px.data(), -7, false},
      {3, 2, px.data(), 0, false},           {3, 2, px.data(), 49, false},
      {3, 2, px.data(), 5001, false},        {65536, 1, px.data(), 500, false},
      {1048576, 1048576, px.data(), 500, false}, {8193, 8193, px.data(), 500, false},
  };
  for (const auto& c : cases) {
    events.clear();
    s->image("Fake1", c.width, c.height, c.pixels, c.resolution, 600);
    const Event expected = c.relayed ? Event{"image", "Fake1", c.width * 1000 + c.height, c.resolution}
                                     : Event{"status", "Fake1", OV_CAPTURE_EVENT_IMAGE_REFUSED, 0};
    EXPECT_EQ(events, std::vector<Event>{expected}) << c.width << " x " << c.height << " at " << c.resolution;
  }
  events.clear();
  s->image(nullptr, 3, 2, px.data(), 500, 500);
  s->status(nullptr, 4);
  s->plug(nullptr, 1);
  EXPECT_TRUE(events.empty());
}

class CaptureManagerFileTest : public CaptureManagerTest {
 protected:
  void TearDown() override {
    std::remove(path.c_str());
    // The override replaces the base version, so without this call the manager would not be
    // destroyed.
    CaptureManagerTest::TearDown();
  }
  std::string write(const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // manager opens it. Each call overwrites the same path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string path = ::testing::TempDir() + "manager_" + std::to_string(getpid()) + ".bmp";
};

TEST_F(CaptureManagerFileTest, FileImagesNeedTheFileSource) {
  add("Abcd");
  const std::string bmp = write(bitmap_bytes::grey8({1, 2, 3, 4}, 2, 2, 500));
  EXPECT_EQ(manager.loadImageFromFile(bmp.c_str(), -1), -2);
  EXPECT_EQ(manager.startCapture("File", host_status, host_image), -204);  // no entry was made
  add("File");  // a source named "File" that reads no files
  // The right name is not enough: the result is the same -2 as with no "File" source at all.
  EXPECT_EQ(manager.loadImageFromFile(bmp.c_str(), -1), -2);
}

TEST_F(CaptureManagerFileTest, FileSourceResultsAreTranslated) {
  manager.addFileSource(std::make_unique<OvCaptureFile>(1280, 1280));
  const std::string bmp = write(bitmap_bytes::grey8({1, 2, 3, 4}, 2, 2, 500));
  EXPECT_EQ(manager.loadImageFromFile(bmp.c_str(), -1), -113);  // not started
  ASSERT_EQ(manager.startCapture("File", host_status, host_image), 0);
  EXPECT_EQ(manager.loadImageFromFile(bmp.c_str(), -1), 0);
  // An explicit resolution overrides the 500 stored in the file, while -1 above keeps it.
  EXPECT_EQ(manager.loadImageFromFile(bmp.c_str(), 333), 0);
  EXPECT_EQ(events, (std::vector<Event>{{"image", "File", 2002, 500}, {"image", "File", 2002, 333}}));
  // Three failures stay distinct: no path gives -207, a file that cannot be opened -113, and
  // content that is not a bitmap -208.
  EXPECT_EQ(manager.loadImageFromFile(nullptr, -1), -207);
  EXPECT_EQ(manager.loadImageFromFile("/nonexistent.bmp", -1), -113);
  EXPECT_EQ(manager.loadImageFromFile(write("\xFF\xD8\xFF\xE0 jpeg").c_str(), -1), -208);
  // A fresh file source replaces (and deletes) the first one, without relays.
  manager.addFileSource(std::make_unique<OvCaptureFile>(1280, 1280));
  // The bitmap itself is valid. The load fails because the replacement source has not been
  // started, so the earlier startCapture no longer counts.
  EXPECT_EQ(manager.loadImageFromFile(write(bitmap_bytes::grey8({1}, 1, 1)).c_str(), -1), -113);
}

// Marked images are restored for the reader "File" only, with the key the
// environment names.
TEST_F(CaptureManagerFileTest, MarkedFileImagesAreRestoredForTheHost) {
  using namespace marked_images;
  const std::string keyPath = path + ".key";
  write_key_file(keyPath, test_key());
  const auto plain = picture(64 * 32);
  const auto scrambled = marked(plain, test_key());
  const std::string bmp = write(bitmap_bytes::grey8(scrambled, 64, 32));
  manager.addFileSource(std::make_unique<OvCaptureFile>(1280, 1280));
  FakeCaptureSource* other = add("Fake");
  ASSERT_EQ(manager.startCapture("File", host_status, host_image), 0);
  ASSERT_EQ(manager.startCapture("Fake1", host_status, host_image), 0);

  ASSERT_EQ(manager.loadImageFromFile(bmp.c_str(), -1), 0);
  EXPECT_EQ(lastPixels, scrambled);  // no key yet
  // Set after the source was added and started, so this passes only if the variable is consulted
  // at load time.
  setenv(kMarkKeyFileVariable, keyPath.c_str(), 1);
  ASSERT_EQ(manager.loadImageFromFile(bmp.c_str(), -1), 0);
  EXPECT_EQ(lastPixels, restored(plain));
  // A copy, because image() takes a writable pointer and scrambled must stay intact as the
  // expected value.
  auto fromReader = scrambled;
  other->image("Fake1", 64, 32, fromReader.data(), 500, 500);
  // The key is still set here. lastPixels held the restored picture before, so equality also
  // proves that this image was delivered.
  EXPECT_EQ(lastPixels, scrambled);
  // The environment belongs to the whole process, so a key left behind would affect later tests.
  unsetenv(kMarkKeyFileVariable);
  std::remove(keyPath.c_str());
}

// Plug-in libraries: A offers "Aaaa" and "Same", B another "Same" that is
// refused (A's came first, in byte order), the junk file does not load, and
// the last has no entry point.
OvCaptureBase** plugin_a() {
  // The list ends with a null pointer. Being static, it outlives the call, and a repeated call
  // returns the same sources instead of new ones.
  static OvCaptureBase* sources[] = {new FakeCaptureSource("Aaaa"), new FakeCaptureSource("Same"), nullptr};
  return sources;
}
FakeCaptureSource sameOfB("Same");  // refused, so the plug-in keeps it
OvCaptureBase** plugin_b() {
  static OvCaptureBase* sources[] = {&sameOfB, nullptr};
  return sources;
}
// Has an entry point but returns no list at all, which loadPlugins must tolerate.
OvCaptureBase** plugin_none() { return nullptr; }

TEST_F(CaptureManagerTest, PluginsOfTheFolderAreRegistered) {
  loader.folder = "/opt/dactyra/lib";
  // FakeLoader returns the files in exactly this order, so A registers its "Same" before B offers
  // another.
  loader.files = {"/opt/dactyra/lib/CapPluginA.so", "/opt/dactyra/lib/CapPluginB.so",
                  "/opt/dactyra/lib/CapPluginJunk.so", "/opt/dactyra/lib/CapPluginNoEntry.so",
                  "/opt/dactyra/lib/CapPluginNull.so"};
  loader.libraries = {{"/opt/dactyra/lib/CapPluginA.so", &plugin_a},
                      {"/opt/dactyra/lib/CapPluginB.so", &plugin_b},
                      {"/opt/dactyra/lib/CapPluginNoEntry.so", nullptr},
                      {"/opt/dactyra/lib/CapPluginNull.so", &plugin_none}};
  manager.loadPlugins();
  EXPECT_EQ(loader.listings, 1);
  EXPECT_EQ(manager.startCapture("Aaaa1", host_status, host_image), 0);
  EXPECT_EQ(manager.startCapture("Same1", host_status, host_image), 0);
  // Shows that "Same1" went to A's source, since both plug-ins offer that name.
  EXPECT_EQ(sameOfB.starts, 0);
  EXPECT_EQ(manager.startCapture("Junk1", host_status, host_image), -204);
}

TEST_F(CaptureManagerTest, NoFolderNoScan) {
  // The loader's folder was never assigned, so the manager has no place to search and must not ask
  // for a listing.
  manager.loadPlugins();
  EXPECT_EQ(loader.listings, 0);
}

}  // namespace
