#include "shape/dbf_reader.h"

#include <cstring>

namespace {

constexpr int64_t kDescriptorsStart = 32;
constexpr int64_t kDescriptorSize = 32;
constexpr int64_t kNameLength = 11;
constexpr int64_t kFieldLengthAt = 16;

// The field a descriptor name stands for, or null.
AttributeField* FieldForName(const char* name, AttributeLayout* layout) {
    static const char* const kLabelNames[] = {"NAM", "NAME", "nam", "name"};
    for (const char* label : kLabelNames) {
        if (std::strcmp(name, label) == 0) return &layout->labelField;
    }
    if (std::strcmp(name, "F_CODE_DES") == 0 || std::strcmp(name, "f_code_des") == 0) {
        return &layout->classField;
    }
    if (std::strcmp(name, "RTT_DESCRI") == 0 || std::strcmp(name, "rtt_descri") == 0) {
        return &layout->roadClassField;
    }
    return nullptr;
}

// Walks the descriptors in file order with the running offset of each field in its record,
// calling `visit` with the name and the field; FALSE when a descriptor passes the end.
template <typename Visit>
BOOL WalkDescriptors(ByteView dbf, uint16_t headerLength, Visit visit) {
    // The descriptors end before the header's terminator byte.
    const int32_t fieldCount = (static_cast<int32_t>(headerLength) - 33) / 32;
    int64_t offset = 0;
    for (int32_t k = 0; k < fieldCount; ++k) {
        const int64_t at = kDescriptorsStart + kDescriptorSize * k;
        ByteView nameBytes{};
        BYTE length = 0;
        if (!SubView(dbf, at, kNameLength, &nameBytes) ||
            !ReadByteAt(dbf, at + kFieldLengthAt, &length)) {
            return FALSE;
        }
        char name[kNameLength + 1] = {};
        std::memcpy(name, nameBytes.data, kNameLength);
        visit(name, AttributeField{1, static_cast<int32_t>(offset), length});
        offset += length;
    }
    return TRUE;
}

// The header and the field descriptors: the first 65535 bytes hold them, or the whole file.
BOOL HeaderBytes(FileWindow* dbf, ByteView* header) {
    const int64_t length = dbf->size < 65535 ? dbf->size : 65535;
    return WindowBytes(dbf, 0, length, header);
}

// The record's bytes, deletion flag first; FALSE for a record the file does not hold.
BOOL RecordBytes(const AttributeLayout& layout, FileWindow* dbf, int32_t i, ByteView* record) {
    return i >= 0 && i < layout.recordCount &&
                   WindowBytes(dbf,
                               layout.headerLength + static_cast<int64_t>(layout.recordLength) * i,
                               layout.recordLength, record)
               ? TRUE
               : FALSE;
}

BOOL CopyField(ByteView record, const AttributeField& field, int32_t limit, char* text) {
    text[0] = 0;
    const int32_t length = field.length < limit ? field.length : limit;
    ByteView bytes{};
    if (length < 0 || !SubView(record, 1 + static_cast<int64_t>(field.offset), length, &bytes)) {
        return FALSE;
    }
    std::memcpy(text, bytes.data, static_cast<size_t>(length));
    text[length] = 0;
    return TRUE;
}

// The layout of a file taken to hold `recordCount` records: FALSE when they pass its end or a
// descriptor or field does.
BOOL LocateFields(FileWindow* file, int32_t recordCount, AttributeLayout* layout) {
    ByteView dbf{};
    uint16_t headerLength = 0;
    uint16_t recordLength = 0;
    if (!HeaderBytes(file, &dbf) || !ReadLittleUint16At(dbf, 8, &headerLength) ||
        !ReadLittleUint16At(dbf, 10, &recordLength)) {
        return FALSE;
    }
    // At most 2^31 records of at most 65535 bytes: the product stays inside 64 bits.
    if (headerLength > file->size ||
        static_cast<int64_t>(recordLength) * recordCount > file->size - headerLength) {
        return FALSE;
    }

    AttributeLayout found{};
    found.headerLength = headerLength;
    found.recordLength = recordLength;
    found.recordCount = recordCount;
    int64_t fieldsLength = 0;
    int32_t fieldCount = 0;
    const BOOL walked =
        WalkDescriptors(dbf, headerLength, [&](const char* name, AttributeField field) {
            if (AttributeField* role = FieldForName(name, &found)) *role = field;
            fieldsLength = field.offset + static_cast<int64_t>(field.length);
            ++fieldCount;
        });
    if (!walked) return FALSE;
    // Every field read later lies inside the record after its deletion flag.
    if (fieldCount > 0 && 1 + fieldsLength > recordLength) return FALSE;
    *layout = found;
    return TRUE;
}

}  // namespace

BOOL LocateAttributeFields(FileWindow* file, int32_t recordCount, AttributeLayout* layout) {
    ByteView dbf{};
    uint32_t records = 0;
    if (!HeaderBytes(file, &dbf) || !ReadLittleUint32At(dbf, 4, &records)) return FALSE;
    if (recordCount < 0 || records != static_cast<uint32_t>(recordCount)) return FALSE;
    return LocateFields(file, recordCount, layout);
}

BOOL LocateHeldAttributeFields(FileWindow* file, AttributeLayout* layout) {
    ByteView dbf{};
    int32_t records = 0;
    uint16_t headerLength = 0;
    uint16_t recordLength = 0;
    if (!ReadAttributeRecordCount(file, &records) || !HeaderBytes(file, &dbf) ||
        !ReadLittleUint16At(dbf, 8, &headerLength) || !ReadLittleUint16At(dbf, 10, &recordLength)) {
        return FALSE;
    }
    if (recordLength > 0 && headerLength <= file->size) {
        const int64_t held = (file->size - headerLength) / recordLength;
        if (held < records) records = static_cast<int32_t>(held);
    }
    return LocateFields(file, records, layout);
}

BOOL ReadAttributeRecordCount(FileWindow* file, int32_t* count) {
    ByteView dbf{};
    uint32_t records = 0;
    if (!HeaderBytes(file, &dbf) || !ReadLittleUint32At(dbf, 4, &records) || records > INT32_MAX) {
        return FALSE;
    }
    *count = static_cast<int32_t>(records);
    return TRUE;
}

BOOL ReadRecordAttributes(const AttributeLayout& layout, FileWindow* dbf, int32_t i,
                          int32_t readClasses, RecordAttributes* attributes) {
    *attributes = RecordAttributes{};
    ByteView record{};
    if (!RecordBytes(layout, dbf, i, &record)) return FALSE;
    // Records are read one after another, each after a shape's drawing has filled the cache:
    // the bytes of one a few records on are asked for now. A prefetch never faults, so an
    // address past the window's end does no harm.
    const uintptr_t ahead = reinterpret_cast<uintptr_t>(record.data) + 4 * record.size;
    for (int64_t line = 0; line < record.size && line < 256; line += 64) {
        __builtin_prefetch(reinterpret_cast<const void*>(ahead + static_cast<uintptr_t>(line)));
    }
    if (layout.labelField.present) {
        CopyField(record, layout.labelField, kLabelLength, attributes->label);
        if (LabelIsBlanked(attributes->label)) attributes->label[0] = 0;
        for (int32_t k = 0; attributes->label[k] != 0; ++k) {
            attributes->labelText[k] = static_cast<WCHAR>(static_cast<BYTE>(attributes->label[k]));
        }
    }
    if (readClasses != 0 && layout.roadClassField.present) {
        CopyField(record, layout.roadClassField, kClassTextLength, attributes->roadClassText);
    }
    if (readClasses != 0 && layout.classField.present) {
        CopyField(record, layout.classField, kClassTextLength, attributes->classText);
    }
    return TRUE;
}

BOOL FindAttributeField(FileWindow* file, const char* name, AttributeField* field) {
    ByteView dbf{};
    uint16_t headerLength = 0;
    if (!HeaderBytes(file, &dbf) || !ReadLittleUint16At(dbf, 8, &headerLength)) return FALSE;
    AttributeField last{};
    WalkDescriptors(dbf, headerLength, [&](const char* found, AttributeField candidate) {
        if (std::strcmp(found, name) == 0) last = candidate;
    });
    if (!last.present) return FALSE;
    *field = last;
    return TRUE;
}

BOOL ReadAttributeText(const AttributeLayout& layout, FileWindow* dbf, int32_t i,
                       const AttributeField& field, int32_t limit, char* text) {
    text[0] = 0;
    ByteView record{};
    return RecordBytes(layout, dbf, i, &record) && CopyField(record, field, limit, text) ? TRUE
                                                                                         : FALSE;
}

BOOL LabelIsBlanked(const char* label) {
    static const char* const kBlankingWords[] = {"UNK ", "unk ", "UNKNOWN", "unknown"};
    // Every word starts with 'U' or 'u': most labels hold neither and need no search.
    const char* at = label;
    while (*at != 0 && *at != 'U' && *at != 'u') ++at;
    if (*at == 0) return FALSE;
    for (const char* word : kBlankingWords) {
        if (std::strstr(label, word) != nullptr) return TRUE;
    }
    return FALSE;
}
