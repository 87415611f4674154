// The serialisation interface: every document record appends itself to an
// open binary stream. Readers live beside each class (see DocumentFile.h).
#pragma once
#include <cstdio>

struct IWritable {
    virtual void write(FILE* file) = 0;
};
