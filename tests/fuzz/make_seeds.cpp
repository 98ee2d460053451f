// Writes the seed corpora of the fuzz targets: well-formed streams and
// archives (stored and compressed entries, the names the archive target
// asks for), plus a few near misses.
#include <stdio.h>
#include <sys/stat.h>

#include <string>

#include "tests/fuzz/archive_fixtures.h"
#include "tests/unit/pe_fixtures.h"

using namespace fixtures;

namespace {

// A file that can't be opened is reported and skipped, so one failure doesn't stop the other seeds
// from being written.
void Save(const std::string& dir, const std::string& name, const Bytes& bytes) {
    std::string path = dir + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) {
        perror(path.c_str());
        return;
    }
    // An empty seed skips the write but still leaves a zero-length file, because the open has
    // already created it.
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::string SampleScript() {
    std::string text = "; sample\nSetTitleMatchMode, 2\nRun, notepad.exe\nWinWait, Untitled, , 5\n";
    for (int i = 0; i < 20; ++i)
        text += "Send, line " + std::to_string(i) + "{ENTER}\n";
    return text + "[ADLIB]\nIfWinActive, Error\nSend, {ESC}\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: make_seeds STREAM-DIR ARCHIVE-DIR\n");
        return 2;
    }
    std::string streams = argv[1], archives = argv[2];
    // The results go unchecked, so a directory left by an earlier run is simply reused. Parent
    // directories aren't created.
    mkdir(streams.c_str(), 0777);
    mkdir(archives.c_str(), 0777);

    // Three literals, a match of six bytes reaching back three, and one more literal give
    // abcabcabcd, the ten bytes declared as the output size.
    Save(streams, "worked-example",
         EncodeStream({Literal('a'), Literal('b'), Literal('c'), Match(3, 6), Literal('d')}, 10));
    Save(streams, "empty", EncodeStream({}, 0));
    // The match is 18 bytes long but reaches back only three, so it must copy bytes it has itself
    // just produced: 3 + 18 = 21.
    Save(streams, "overlap",
         EncodeStream({Literal('x'), Literal('y'), Literal('z'), Match(3, 18)}, 21));
    Save(streams, "script", Compress(ToBytes(SampleScript())));
    Bytes binary;
    // As 251 is prime, the values run through 0 to 250 in a scrambled order and repeat every 251
    // bytes, so 600 bytes hold two full rounds and 98 bytes of a third.
    for (int i = 0; i < 600; ++i)
        binary.push_back(uint8_t(i * 37 % 251));
    Save(streams, "binary", Compress(binary));

    std::string script = SampleScript();
    Save(archives, "stored", BuildArchive({Stored(archive::kScriptEntryName, script)}));
    Save(archives, "compressed", BuildArchive({Compressed(archive::kScriptEntryName, script)}));
    Entry withAux = Stored("setup.ini", "[main]\nkey=value\n");
    withAux.aux = "aux";
    // The name "a" occurs twice, first empty and then with nine bytes, so a lookup by name meets a
    // duplicate.
    Save(archives, "several",
         BuildArchive({Compressed(archive::kScriptEntryName, script), withAux, Stored("a", ""),
                       Compressed("a", "abcabcabc")}));
    ArchiveLayout bare;
    bare.image = "";
    bare.header = "";
    Save(archives, "bare", BuildArchive({Stored("a", "x")}, bare));
    Save(archives, "no-entries", BuildArchive({}));
    // A signed program: the trailer in front of a certificate table.
    ArchiveLayout pe;
    pe.image = pe_fixtures::PeStandIn(403);
    Bytes signedProgram = BuildArchive({Stored(archive::kScriptEntryName, script)}, pe);
    // This has to come after BuildArchive, since the table goes behind the finished trailer.
    pe_fixtures::AppendCertificateTable(signedProgram);
    Save(archives, "signed", signedProgram);
    return 0;
}
