// A document of the test's own as a session's current one, for the life of
// the fixture; the document that was current before comes back afterwards.
// Replacing goes through the session, so whoever follows it hears of it.
#pragma once
#include <memory>
#include "app/Session.h"

// The session of a test binary, as the player's entry point owns one: the
// tests hand it to the editor windows they draw.
inline Session& testSession() {
    static Session session;
    return session;
}

class SessionDocument {
public:
    explicit SessionDocument(Session& session = testSession()) : session_(session) {
        LoadedDocument mine;
        mine.demo = std::make_unique<Demo>();
        mine.gl = std::make_unique<DocumentGl>(*mine.demo, session_.memory());
        demo = mine.demo.get();
        gl = mine.gl.get();
        saved_ = session_.exchange(std::move(mine));
    }
    ~SessionDocument() { session_.exchange(std::move(saved_)); }
    SessionDocument(const SessionDocument&) = delete;
    SessionDocument& operator=(const SessionDocument&) = delete;

    Demo* demo;
    DocumentGl* gl;

private:
    Session& session_;
    LoadedDocument saved_;
};
