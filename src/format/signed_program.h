// Where the archive ends in a program file that may be code-signed. Signing
// appends a certificate table behind everything the file holds, the archive
// included, and pads the file with up to 7 zero bytes to a multiple of 8
// in front of it; the PE security directory names the table by file offset
// and size. Shared by the runtime's reader and the compiler's tools.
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

// The file offset just behind the archive's trailer: the file's length, or
// for a signed file the table's offset less the zero padding in front of
// it (the padding length whose trailer names an archive signature; the
// table's offset when none does). False for a forged security directory.
bool FindTrailerEnd(const ProgramFileView& file, int64_t* trailerEnd);
