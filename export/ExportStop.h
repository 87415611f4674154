// The export's stop check: Ctrl+C and SIGTERM (which SDL turns into a quit
// event) and a closed terminal (SIGHUP) end an export at the next effect,
// and the export then removes what it wrote.
//
// SIGHUP is blocked while the object lives and looked for among the pending
// signals, rather than caught: a handler could reach no object but through
// a static, and with the signal blocked none is needed. A SIGHUP that came
// in is taken when the object goes, so it never ends the process after the
// export has answered it.
#pragma once
#include <signal.h>
#include "app/QuitEvents.h"
#include "render/Render.h"

class ExportStop final : public StopCheck {
public:
    // Make it before the export starts a thread (the GL context's, the
    // encoder's): those started later inherit the blocked SIGHUP, and one
    // started earlier could still take the signal and end the process.
    ExportStop();
    ~ExportStop();
    ExportStop(const ExportStop&) = delete;
    ExportStop& operator=(const ExportStop&) = delete;

    bool stopRequested() override;

private:
    sigset_t hangUp_;
    sigset_t previousMask_;
    QuitEvents events_;
    bool hungUp_ = false;
};
