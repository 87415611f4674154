// The body of the "Shader Editor" window, drawn between its Begin and End.
#pragma once
#include <string>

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
};

// What it holds of the current document.
struct ShaderEditorPicks {
    // What sourceText was last filled from.
    const ShaderProgram* filledProgram = nullptr;
    // Why the last Load or Save of the selected program did not do it all.
    std::string fileProblem;
    std::string renameText;
};

void drawShaderEditor(Session& session, Editor& editor);
// Fills the text from the selected program again at the next frame: its
// sources were changed from outside the text field (an undo).
void refillShaderText(Editor& editor);
