// The body of the "Shader Editor" window, drawn between its Begin and End.
#pragma once
#include <set>
#include <string>
#include "rules/FileChanges.h"

class DocumentGl;
class Editor;
class Session;
struct ShaderProgram;

// What the window keeps whatever the document.
struct ShaderEditorState {
    int selectedShader = 0;
    // The text in the field: the selected program's fragment source.
    std::string sourceText;
    bool autoRecompile = true;
    // Counts the fills of the text from the program; part of the field's ID.
    int fills = 0;
    // What "Save" last wrote to each file, so its own write is not taken
    // back from disk as a change.
    OwnWrites savedFiles;
};

// What it holds of the current document.
struct ShaderEditorPicks {
    // What sourceText was last filled from.
    const ShaderProgram* filledProgram = nullptr;
    // Why the last Load or Save of the selected program did not do it all.
    std::string fileProblem;
    std::string renameText;
    // Programs typed into (or given the ShaderToy header) since their files
    // were last read or written: their text is not replaced from disk unasked.
    std::set<const ShaderProgram*> typed;
    // Those whose file changed on disk since: the window offers to take the
    // file or keep the text.
    std::set<const ShaderProgram*> changedOnDisk;
};

// How a load compiles the sources it read.
enum class LoadBuild {
    // For the log only: the screen keeps the program last linked ("Load").
    LogOnly,
    // Compiled and linked: the picture follows, and the program last linked
    // keeps drawing when the new one fails (a file changed on disk).
    Rebuild,
};

void drawShaderEditor(Session& session, Editor& editor);
// Fills the text from the selected program again at the next frame: its
// sources were changed from outside the text field (an undo).
void refillShaderText(Editor& editor);
// The shader editor's "Load" of program: both sources read again from their
// files (a file that cannot be read keeps its text) as one undo step, then
// compiled as build says. The window's text and its file problem follow when
// it shows the program.
void loadProgramFiles(Editor& editor, DocumentGl& gl, ShaderProgram& program, LoadBuild build);
// The shader editor's "Save" of program: both sources written to their files
// (only shader files inside resources\), remembered as the program's own.
void saveProgramFiles(Editor& editor, ShaderProgram& program);
