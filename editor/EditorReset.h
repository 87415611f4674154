// The editor's answer to "document replaced": every window drops the
// selections and pending picks it held in the old document.
#pragma once

class Session;

// Makes every editor window follow the session's replacements.
void followReplacedDocuments(Session& session);
// What each replacement runs: the windows' resets, all of them.
void resetEditorWindows();
