#pragma once
// The favourites edit dialog's Export and Import buttons (CFavoriteINIFileInfo is the file).
//
// Export writes the dialog's current favourite (its name, comment and values) to the file the
// user names in a save-file dialog, which proposes the name without blanks at its ends and
// without the characters a file name cannot hold. A favourite that cannot be written whole
// leaves the earlier file as it was and is reported in a warning box, with the settings whose
// values the file cannot carry.
//
// Import reads the file the user picks in an open-file dialog. A file that does not fit this
// printer or cannot be read whole is refused with message 10 and the dialog comes back. The
// favourite's values are tried against the rules over the whole document settings, the model
// being put back afterwards on every path: a locked value is reported (message 112) and the
// favourite kept as read; the rules' changes, the values the printer does not take (left out)
// and the sections that are no settings (left out) are listed in message 61 and the favourite
// corrected. The favourite joins the working copy; under a taken name it becomes current, with
// message 57 and the focus in the name box, until it is given a free one.

#include "ui/favorites/favorite_controls.h"

#include <string>
#include <vector>

namespace Zqpf {

struct CFavoriteEntry;

class CButton_FavoriteFileRead : public CButton_FavoriteEdit
{
public:
    using CButton_FavoriteEdit::CButton_FavoriteEdit;
    LRESULT OnCommand(CMsgInfo& message) override;
    // False when it moved the focus to the name box (a taken name).
    virtual bool ImportFavorite(CMsgInfo& message);
    // The rules' pass over an imported entry; `leftOut`: the file's sections that are no
    // settings, named in the report.
    virtual void ApplyImportedFavorite(CFavoriteEntry& entry, const std::vector<std::u16string>& leftOut);
};

class CButton_OpenFavoriteFileSave : public CButton_FavoriteEdit
{
public:
    // The characters a file name cannot hold, which the proposed name leaves out.
    static constexpr const char16_t* kForbidden = u"\\/:,;*?\"<>|";

    using CButton_FavoriteEdit::CButton_FavoriteEdit;
    LRESULT OnCommand(CMsgInfo& message) override;
    // False when nothing was written (cancelled, or the write failed and was reported).
    virtual bool ExportFavorite();
    // The proposed file name: spaces cut at both ends (a name of spaces only stays), then every
    // character of `forbidden` removed.
    static void MakeFileName(std::u16string& name, const std::u16string& forbidden);
};

// The texts of the file dialogs' one filter: the display text of "FavoriteFileType" with its
// first "%s" replaced by the pattern, the display text of "FavoriteFileFilter".
void GetFavoriteFileFilter(IDataMgr* data, std::u16string& description, std::u16string& pattern);

// The string ids of the export's and the import's own reports.
inline constexpr UINT kFileNotUsableCaption = 4093;
inline constexpr UINT kFileNotUsableText = 4094;
inline constexpr UINT kNotExportedCaption = 4194;
inline constexpr UINT kNotExportedText = 4195;
inline constexpr UINT kUnwritableValuesText = 4196;
inline constexpr UINT kLeftOutSectionsText = 4197;

} // namespace Zqpf
