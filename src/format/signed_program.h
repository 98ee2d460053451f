// The parts of a program file that code signing touches. Signing appends a
// certificate table behind everything the file holds, the archive
// included, and pads the file with up to 7 zero bytes to a multiple of 8 in
// front of it; the PE security directory names the table by file offset and
// size. Removing the signature takes the table away and leaves the padding.
// Shared by the runtime's reader and the compiler's tools.
#pragma once

#include <stdint.h>

// Reads `size` bytes (0 included) at `position` of the file; false unless
// all were read.
using ReadAtFunction = bool (*)(void* context, int64_t position, void* buffer, uint32_t size);

struct ProgramFileView {
    ReadAtFunction readAt;
    void* context;
    int64_t length;
};

// What the security directory of a program file says.
enum class CertificateState {
    kNone,      // not a PE file, or no certificate table
    kEndsFile,  // a table that ends the file: a signed file
    kInside,    // a table inside the file that does not end it
    kForged,    // a table that reaches past the file's end
};

struct CertificateTable {
    CertificateState state = CertificateState::kNone;
    uint32_t offset = 0;          // the table's file offset
    uint32_t size = 0;            // its size
    int64_t directoryEntry = -1;  // file offset of the 8-byte directory entry, -1 when none
};

CertificateTable FindCertificateTable(const ProgramFileView& file);

// The file offset where the program's image ends: the end of the section
// whose raw data reaches farthest, or of the section table when no section
// reaches beyond it. -1 for a file that is not a PE file or whose section
// table does not lie inside it.
int64_t FindImageEnd(const ProgramFileView& file);
