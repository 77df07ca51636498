/*
 * Implements the in-memory part of a form store: it searches, copies and hands out the shown list,
 * while derived stores read and change the medium behind it.
 */
#include "framework/model/forms/CAbstractForm.h"

#include "framework/model/paper/paper_size_text.h"

namespace Zqpf {

CAbstractForm::CAbstractForm(HANDLE printer, INT32 formType, INT32 maxForms, std::u16string decimalText)
    : m_printer(printer), m_decimalText(std::move(decimalText)), m_formType(formType), m_maxForms(maxForms)
{
}

CAbstractForm::~CAbstractForm() = default;

// On a miss `record` keeps its contents, so only the result tells whether it was filled.
bool CAbstractForm::FindByName(const std::u16string& name, CFormInfo& record)
{
    for (const auto& f : m_forms) {
        if (f.formName == name) {
            record = f;
            return true;
        }
    }
    return false;
}

bool CAbstractForm::FindByKeyword(const std::string& keyword, CFormInfo& record)
{
    for (const auto& f : m_forms) {
        if (f.keyword == keyword) {
            record = f;
            return true;
        }
    }
    return false;
}

bool CAbstractForm::GetForms(std::vector<CFormInfo>& list, bool hidden)
{
    // Goes through the virtual GetFormList, so a store that overrides it decides what `hidden`
    // adds.
    const std::vector<CFormInfo>& forms = GetFormList(hidden);
    list.insert(list.end(), forms.begin(), forms.end());
    return true;
}

bool CAbstractForm::Handles(const CFormInfo& record)
{
    return record.formType == m_formType;
}

void CAbstractForm::SetPrinter(HANDLE printer)
{
    m_printer = printer;
}

void CAbstractForm::SetDecimalText(const std::u16string& text)
{
    m_decimalText = text;
}

const std::vector<CFormInfo>& CAbstractForm::GetFormList(bool)
{
    // A reference to the live list: a later SetForms changes what the caller sees.
    return m_forms;
}

void CAbstractForm::SetForms(const std::vector<CFormInfo>& list)
{
    m_forms = list;
}

INT32 CAbstractForm::GetMaxForms()
{
    return m_maxForms;
}

const std::u16string& CAbstractForm::GetDecimalText()
{
    return m_decimalText;
}

std::u16string CAbstractForm::MakeDisplayName(const std::u16string& name, INT32 width, INT32 length)
{
    std::u16string text;
    // The casts do not check the sign: a width of -1 would arrive as 4294967295.
    FormatPaperSizeText(text, m_printer, name, m_decimalText, static_cast<UINT>(width),
                        static_cast<UINT>(length));
    return text;
}

} // namespace Zqpf
