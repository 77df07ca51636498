#pragma once
// What the classic and the item-based file dialogs share. Platform code only.

#include "platform/commdlg.h"

#include <string>

// How a dialog checks what the user chose: the flags (OFN_ and FOS_ share these bits:
// PATHMUSTEXIST, FILEMUSTEXIST, OVERWRITEPROMPT), the folder a relative choice is taken in, the
// extension a name without one gets, and the owner and title of the overwrite question.
struct CFileChoiceRules
{
    bool save = false;
    DWORD flags = 0;
    std::u16string folder;
    std::u16string defaultExtension;
    HWND owner = nullptr;
    std::u16string title;
};

// The path the dialog gives for the user's choice, or empty when the dialog refuses it.
std::u16string PlvCheckFileChoice(const CFileChoiceRules& rules, std::u16string path);
// The user's answer to a showing (the hook, else the next queued answer, else cancel).
PlvFileDialogAnswer PlvAskFileDialog(const PlvFileDialogRecord& record);
// Adds a showing to PlvFileDialogRecords.
void PlvRecordFileDialog(const PlvFileDialogRecord& record);
