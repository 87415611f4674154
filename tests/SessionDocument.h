// A document of the test's own as the session's current one, for the life of
// the fixture; the document that was current before comes back afterwards.
// Replacing goes through the session, so the editor windows hear of it.
#pragma once
#include <memory>
#include "app/Session.h"
#include "app/State.h"

class SessionDocument {
public:
    SessionDocument() {
        LoadedDocument mine;
        mine.demo = std::make_unique<Demo>();
        mine.gl = std::make_unique<DocumentGl>(*mine.demo);
        demo = mine.demo.get();
        gl = mine.gl.get();
        saved_ = session.exchange(std::move(mine));
    }
    ~SessionDocument() { session.exchange(std::move(saved_)); }
    SessionDocument(const SessionDocument&) = delete;
    SessionDocument& operator=(const SessionDocument&) = delete;

    Demo* demo;
    DocumentGl* gl;

private:
    LoadedDocument saved_;
};
