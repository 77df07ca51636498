#pragma once
// The stores of an access-library session: the printer's data (blocks in chunks of 768 bytes),
// the current user's key of the printer ("Software\Tamsa Ordell\ZQ Printer Driver Data\" and
// the printer's "PRNID" in hexadecimal digits) and the registry lists of records. Every read
// checks what it reads against the sizes stored beside it; a store that does not hold together
// reads as a failure, never as a shorter or longer block.

#include "platform/registry.h"
#include "platform/types.h"

#include <functional>
#include <string>
#include <vector>

namespace plvddm {

enum class EReadResult
{
    Found,
    Missing, // no such value: the block is not stored
    Broken,  // stored, but its pieces do not hold together (or the store failed)
};

// The block "<name>" of the printer's data: "<name>Size" and the chunks "<name>1" ...
EReadResult ReadChunkedData(HANDLE printer, const std::u16string& name, std::vector<BYTE>* block);
// Writes the block as "<name>Size" and its chunks, and removes chunks that an earlier, longer
// block left behind. ERROR_SUCCESS, or the first failing write's error (ERROR_INVALID_DATA for
// a block of more than 99 chunks, which is not written at all).
// A write that fails part of the way leaves the block not stored ("<name>Size" is removed first
// and written last), never a mix of the new and the old block.
DWORD WriteChunkedData(HANDLE printer, const std::u16string& name, const std::vector<BYTE>& block);
// The same over the given value writer and remover (SetPrinterDataW and DeletePrinterDataW on a
// printer above): what the tests use to make one write fail.
using CChunkSetter = std::function<DWORD(const std::u16string& value, DWORD type, const BYTE* data, DWORD size)>;
using CChunkDeleter = std::function<DWORD(const std::u16string& value)>;
DWORD WriteChunkedData(const std::u16string& name, const std::vector<BYTE>& block, const CChunkSetter& set,
                       const CChunkDeleter& remove);

// The path of the printer's per-user key below HKEY_CURRENT_USER, optionally with a sub key
// ("Paper Margin", "Stamps"); empty when the printer has no 16-byte "PRNID".
std::u16string UserKeyPath(HANDLE printer, const std::u16string& subKey = {});
// The key opened for reading (up to 10 tries, 10 ms apart), or null.
HKEY OpenUserKey(const std::u16string& path);
// The key created for writing (up to 10 tries); a key made now gets `attributes` as its
// default value when it has none.
HKEY CreateUserKey(const std::u16string& path, DWORD attributes);

// A per-user block "<name>" (REG_BINARY) with "<name>Size" (REG_DWORD), which must agree.
EReadResult ReadUserBlock(HKEY key, const std::u16string& name, std::vector<BYTE>* block);
// A REG_BINARY value without a size beside it.
EReadResult ReadBinaryValue(HKEY key, const std::u16string& name, std::vector<BYTE>* value);

// The records of a registry list: every value whose data is exactly `recordSize` bytes, in
// enumeration order (values of another length are passed over). A missing key is an empty list.
bool ReadRegistryList(HKEY root, const std::u16string& path, DWORD recordSize, std::vector<BYTE>* records,
                      DWORD* count);

} // namespace plvddm
