// The serialisation interface: a document record that needs nothing but
// itself appends itself to an open binary stream. Events and effects refer to
// other objects by key and are written with their document's keys instead;
// reading is the document parser's (see DocumentFile.h).
#pragma once
#include <cstdio>

struct IWritable {
    virtual void write(FILE* file) = 0;
};
