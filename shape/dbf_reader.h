// The dBASE attribute file (.dbf) of a shapefile set, read through a window that moves along
// it (shape/file_window.h). Integers are little-endian and unsigned:
//   4 number of records (4 bytes)   8 header length (2)   10 record length (2)
//   32 + 32 k field descriptor k: name at 0 (11 bytes, NUL-padded), field length at 16 (1)
// Record i starts at header length + i * record length with a deletion flag, which is skipped
// and not tested; the fields follow it in descriptor order.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "shape/byte_view.h"
#include "shape/file_window.h"

constexpr int32_t kLabelLength = 12;
constexpr int32_t kClassTextLength = 254;

// A field's place in a record, counted from the byte after the deletion flag.
struct AttributeField {
    int32_t present;
    int32_t offset;
    int32_t length;
};

struct AttributeLayout {
    int32_t headerLength;
    int32_t recordLength;
    int32_t recordCount;
    AttributeField labelField;      // "NAM", "NAME", "nam" or "name"
    AttributeField classField;      // "F_CODE_DES" or "f_code_des"
    AttributeField roadClassField;  // "RTT_DESCRI" or "rtt_descri"
};

// The texts of one attribute record, each terminated; empty for a field that is absent.
struct RecordAttributes {
    char label[kLabelLength + 1];
    WCHAR labelText[kLabelLength + 1];  // the label widened byte by byte (Latin-1)
    char classText[kClassTextLength + 1];
    char roadClassText[kClassTextLength + 1];
};

// Shown, captioned "Shape file", for every attribute file LocateAttributeFields refuses.
inline constexpr LPCWSTR kDbfMismatchText = u"ERROR! DBF record size does not match!";

// Checks the file against the index's `recordCount` and finds the three fields by name (the
// last of several matching descriptors wins; names compare exactly, case included). Refuses a
// record count other than `recordCount`, a header shorter than 12 bytes, a header length past
// the end of the file, records that pass the end of the file, and a record shorter than its
// deletion flag and the fields described. A header length below 65 describes no fields.
BOOL LocateAttributeFields(FileWindow* dbf, int32_t recordCount, AttributeLayout* layout);

// The same for a file whose record count need not match the index: the records its header
// counts, as far as the file holds them whole. Refuses what LocateAttributeFields refuses but
// the count.
BOOL LocateHeldAttributeFields(FileWindow* dbf, AttributeLayout* layout);

// The number of records the file's header gives; FALSE when the header is not there or the
// number does not fit 32 bits.
BOOL ReadAttributeRecordCount(FileWindow* dbf, int32_t* count);

// Fills `attributes` from record i of a file LocateAttributeFields accepted: the label from
// the first 12 bytes of its field (blanked when LabelIsBlanked) and, when `readClasses` is
// not 0, the class and road-class texts, at most 254 bytes each. A text ends at the field's
// first NUL. FALSE, with every text empty, for a record the file does not have.
BOOL ReadRecordAttributes(const AttributeLayout& layout, FileWindow* dbf, int32_t i,
                          int32_t readClasses, RecordAttributes* attributes);

// Finds the last descriptor named `name` (exactly) of any file, as LocateAttributeFields does
// for its three roles; FALSE when there is none.
BOOL FindAttributeField(FileWindow* dbf, const char* name, AttributeField* field);

// Copies at most `limit` bytes of `field` of record i into `text` (room for limit + 1), ending
// at the field's first NUL; FALSE, with `text` empty, for a record or field the file does not
// hold.
BOOL ReadAttributeText(const AttributeLayout& layout, FileWindow* dbf, int32_t i,
                       const AttributeField& field, int32_t limit, char* text);

// TRUE when the label holds "UNK ", "unk ", "UNKNOWN" or "unknown".
BOOL LabelIsBlanked(const char* label);
