#pragma once
// The value items of the settings stores: one object per feature that a store keeps in its
// buffer.
//
// An item knows where its feature's value lies in a store's buffer (the layout entry of the
// feature data cache: offset, element count and size, type), how to turn the value into the
// text by which the settings model exchanges values ("On", "12", "Letter", a hexadecimal byte
// string) and back, and whether the store has loaded it. The item never owns the buffer: every
// operation is handed the buffer's base, and the caller guarantees that the item's bytes
// (offset up to offset + GetByteSize) lie inside it; a null base makes every operation answer
// false and touch nothing. Reads and writes never go beyond the item's bytes. A text whose value
// does not fit the item (a number beyond its element size, a text or byte string longer than
// its count) is refused, never cut or wrapped; a shorter one leaves the rest of the value zero.
// The typed writers below the text level (SetUnsigned, SetInt, WriteRaw) are the raw byte
// operations and keep only what fits.
//
// CheckText says beforehand whether a set of a text would keep it whole and within what the
// description allows ("*MinValue:" and "*MaxValue:" of a number, the options of a pick-one),
// and names the limit when it would not; the stores check every value set through them.
//
// CFeatureOnDevmode_pickOne holds a feature whose value is one of its options, stored as the
// option's number; CFeatureOnDevmode_any holds a free value (a number, a flag, a text, a byte
// string). The stores choose the kind by the layout entry's PickOne bit.
//
// Option numbers of a pick-one feature: its "*Option:" entries in description order, counted
// from 1; an option with a "*Value:" child takes that number (its leading decimal, as atoi
// reads it) and the count goes on from there; when two options get the same number the first
// keeps it.
//
// Values of items whose IsEncrypted answers true are secrets (passwords, PINs): a buffer holds
// them in the clear, the stores scramble them on their way to a medium, and nothing may log or
// dump their texts.
//
// Items have no lock; one store uses them on one thread at a time. The virtual operations keep
// their declaration order.

#include "framework/description/CFeatureDataCache.h"

#include "platform/types.h"

#include <map>
#include <set>
#include <string>

namespace Zqpf {

class CDeviceDescription_PlugIn;

class CFeatureOnDevmode
{
public:
    // Load states (GetState): the stores' meanings.
    static constexpr INT32 kStateReadWithDefault = 0; // read while the store had to use a default
    static constexpr INT32 kStateRead = 1;            // read from the store's medium
    static constexpr INT32 kStateChanged = 2;         // set through the store
    static constexpr INT32 kStateNotLoaded = 3;       // the buffer does not hold the stored value yet

    // Copies `entry`; the description (not owned) must outlive the item. A new item is not
    // loaded.
    CFeatureOnDevmode(const CDeviceDescription_PlugIn* description, const CFeatureLayoutEntry& entry);
    CFeatureOnDevmode(const CFeatureOnDevmode&) = delete;
    CFeatureOnDevmode& operator=(const CFeatureOnDevmode&) = delete;
    virtual ~CFeatureOnDevmode();

    virtual bool IsPickOne() const = 0;
    // The value from its text, written into the item's bytes of `buffer`; false, nothing
    // written, when the text does not fit the item's type (see the subclasses).
    virtual bool SetText(BYTE* buffer, const char* text) = 0;
    // The value's text into *text; the text is owned by the item and stays valid while the item
    // lives. False, *text untouched, when the bytes do not make a text of the item's type.
    virtual bool GetText(const BYTE* buffer, const char** text) = 0;

    // Typed access to the bytes. Each writer answers false, writing nothing, when the type or
    // the count does not fit; each reader likewise, leaving its output untouched.
    //
    // STR only: `bytes` bytes of UTF-16 text, as WriteRaw.
    virtual bool SetString(BYTE* buffer, const WCHAR* text, DWORD bytes);
    // FLOAT (stored as a 4-byte float) or DOUBLE, count 1.
    virtual bool SetFloat(BYTE* buffer, double value);
    // BOOL, BYTE, WORD or DWORD with count 1: the value's low bytes, as many as the element
    // size (300 in a BYTE stores 44).
    virtual bool SetUnsigned(BYTE* buffer, DWORD value);
    // CHAR, SHORT or LONG with count 1: the value's low bytes, as many as the element size.
    virtual bool SetInt(BYTE* buffer, INT32 value);
    // Clears the item's bytes, then copies the first min(GetByteSize, length) bytes of `bytes`
    // (a length of 0 only clears). False for a null buffer, or null bytes with a length.
    virtual bool WriteRaw(BYTE* buffer, const void* bytes, DWORD length);
    // STR only: into `out` of `bytes` bytes, as ReadRaw.
    virtual bool GetString(const BYTE* buffer, WCHAR* out, DWORD bytes) const;
    // FLOAT (widened) or DOUBLE, count 1.
    virtual bool GetFloat(const BYTE* buffer, double* out) const;
    // BOOL, BYTE, WORD or DWORD with count 1, zero-extended from the element size.
    virtual bool GetUnsigned(const BYTE* buffer, DWORD* out) const;
    // CHAR, SHORT or LONG with count 1, sign-extended from the element size.
    virtual bool GetInt(const BYTE* buffer, INT32* out) const;
    // Clears `length` bytes of `out`, then copies the first min(GetByteSize, length) bytes of
    // the value into it. False for a null buffer or null out.
    virtual bool ReadRaw(const BYTE* buffer, void* out, DWORD length) const;

    // Replaces the default-option text that GetDefaultOption answers.
    virtual void SetDefaultText(const std::string& text);
    // The feature's default: the value text of the entry that the layout entry's default
    // reference names (its "*DefaultOption:" value, or the keyword of its first option), read
    // from the description on the first call and kept. False, *text untouched, without a
    // description.
    virtual bool GetDefaultOption(std::string* text);
    // True when the value is a secret that the stores scramble (never for a pick-one item).
    virtual bool IsEncrypted() const = 0;
    // True for a BYTE value of more than one element, kept as hexadecimal text.
    virtual bool IsByteArray() const = 0;

    virtual void SetState(INT32 state);
    virtual INT32 GetState() const;
    // True when the state is not kStateNotLoaded.
    virtual bool IsLoaded() const;
    virtual void ResetState();
    virtual WORD GetCount() const;
    // Element count times element size.
    virtual DWORD GetByteSize() const;
    virtual WORD GetOffset() const;
    // The type id (the type byte's low six bits).
    virtual BYTE GetType() const;
    // True when SetText would take `text` whole and the value lies within the description's
    // limits; false with *limit (when not null) saying what the item takes, for example "a
    // whole number from 1 to 9999", "a text of at most 15 characters" or "one of its options:
    // On, Off". Nothing is written.
    virtual bool CheckText(const char* text, std::string* limit) = 0;

    const CFeatureLayoutEntry& GetLayoutEntry() const { return m_entry; }

protected:
    // The item's bytes in `buffer`.
    BYTE* Value(BYTE* buffer) const { return buffer + m_entry.offset; }
    const BYTE* Value(const BYTE* buffer) const { return buffer + m_entry.offset; }

    CFeatureLayoutEntry m_entry;
    const CDeviceDescription_PlugIn* m_description;
    INT32 m_state = kStateNotLoaded;
    std::string m_defaultText;
    bool m_defaultKnown = false;
};

// A feature whose value is one of its options: the option's number, written as a signed
// integer for CHAR, SHORT and LONG and as an unsigned one for BOOL, BYTE, WORD and DWORD; other
// types (BIT, FLOAT, DOUBLE, STR) hold no option.
class CFeatureOnDevmode_pickOne : public CFeatureOnDevmode
{
public:
    CFeatureOnDevmode_pickOne(const CDeviceDescription_PlugIn* description, const CFeatureLayoutEntry& entry);
    ~CFeatureOnDevmode_pickOne() override;

    bool IsPickOne() const override { return true; }
    // Writes the number of the option `text` (exact, case-sensitive keyword); false for an
    // unknown keyword or a type that holds no option.
    bool SetText(BYTE* buffer, const char* text) override;
    // The keyword of the option whose number is stored; false when no option has it.
    bool GetText(const BYTE* buffer, const char** text) override;
    bool IsEncrypted() const override { return false; }
    bool IsByteArray() const override { return false; }
    // An option keyword whose number fits the item's type.
    bool CheckText(const char* text, std::string* limit) override;

private:
    // Fills m_options on first use.
    void BuildOptions();

    std::map<INT32, std::string> m_options; // option number -> keyword
    bool m_optionsBuilt = false;
};

// A feature with a free value. Texts by type: CHAR a narrow text of at most count - 1 bytes
// and its NUL; SHORT and LONG signed decimal; FLOAT and DOUBLE in the "%lf" form (six
// decimals; a text that does not read as a number stores 0); BOOL "True" or "False" (any text
// but exactly "False" stores 1); WORD and DWORD unsigned decimal; BYTE unsigned decimal with
// count 1, else lower-case hexadecimal of its count bytes, two digits a byte (a shorter text
// leaves the rest 0); STR UTF-8, kept as at most count - 1 UTF-16 units and a NUL. Numbers are
// parsed strictly (digits, an optional '-' for the signed types; the empty text is 0) and must
// fit the element size (SHORT -32768 to 32767, BYTE 0 to 255, WORD 0 to 65535, LONG and DWORD
// their 32 bits). A longer text or byte string, or a number that does not fit, is refused. BIT
// has no bytes and gives and takes no text.
//
// CheckText is stricter than SetText where a set from outside must not be reinterpreted: a
// number must not be empty and must lie within "*MinValue:" and "*MaxValue:" when the feature
// has them (each read as a decimal or "0x" hexadecimal number; one that reads as neither is no
// limit), and a byte string must have an even number of digits.
class CFeatureOnDevmode_any : public CFeatureOnDevmode
{
public:
    CFeatureOnDevmode_any(const CDeviceDescription_PlugIn* description, const CFeatureLayoutEntry& entry);
    ~CFeatureOnDevmode_any() override;

    bool IsPickOne() const override { return false; }
    bool SetText(BYTE* buffer, const char* text) override;
    bool GetText(const BYTE* buffer, const char** text) override;
    bool IsEncrypted() const override { return m_entry.IsEncrypted(); }
    bool IsByteArray() const override { return m_entry.TypeId() == kDataTypeByte && m_entry.count > 1; }
    bool CheckText(const char* text, std::string* limit) override;

private:
    // The numbers the type holds, narrowed by the description's limits; false for a type that
    // holds no number.
    bool GetNumberRange(INT64* low, INT64* high) const;

    // The lasting copy of `text`.
    const char* Intern(std::string text);

    std::set<std::string> m_texts; // every text handed out, alive while the item lives
};

} // namespace Zqpf
