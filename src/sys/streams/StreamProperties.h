// StreamProperties: what an internal stream carries (element type, byte order,
// block size, byte skip), the text form of these properties (I2_BE_4_skip_8)
// and the in-place byte-order conversion of element data.
//
// It is the base of every internal stream; a stream copies the properties it
// is built from. Thread-neutral: an object is used by one thread at a time.
// The two process-wide tables below are filled before main runs and are only
// read afterwards.
#ifndef QB_SYS_STREAMS_STREAMPROPERTIES_H
#define QB_SYS_STREAMS_STREAMPROPERTIES_H

#include "sys/core/Abortable.h"
#include "sys/core/MyString.h"
#include "sys/util/MyVector.h"

class StreamProperties : public Abortable {
public:
    // Element types: one bit each, so that a set of them is a format mask.
    enum DataFormat { I1 = 1, U1 = 2, I2 = 4, U2 = 8, I4 = 16, U4 = 32, R4 = 64 };
    // Byte orders. An unspecified order is never converted.
    enum ByteOrder { ORDER_UNSPECIFIED = 1, ORDER_BIG_ENDIAN = 2, ORDER_LITTLE_ENDIAN = 3 };

    // The names, null-terminated; the type at index i is 1 << i, the byte
    // order at index i is i + 1 (the unspecified order has the empty name).
    static const char* const DATA_FORMAT_NAMES[];
    static const char* const BYTE_ORDER_NAMES[];

    // I1, unspecified order, block size 1, no byte skip, every type accepted.
    StreamProperties();
    StreamProperties(const StreamProperties& other) = default;
    StreamProperties& operator=(const StreamProperties& other) = default;
    ~StreamProperties() override = default;
    const MyString& class_name() const override;

    // Stores the byte order, block size and byte skip, then the type, then
    // checks them: after a refusal the object holds the refused values.
    void set_properties(int data_format, int byte_order, int block_size, int byte_skip);
    // Refuses a type outside the format mask and a value that is not one of
    // the seven types (it has no element size).
    void set_data_format(int data_format);
    // R4 in the host's byte order, block size 1, no byte skip.
    void set_default_properties();

    int data_format() const { return m_data_format; }
    int element_size() const { return m_element_size; }
    int block_size() const { return m_block_size; }
    int byte_skip() const { return m_byte_skip; }
    int byte_order() const { return m_byte_order; }
    void set_byte_order(int byte_order) { m_byte_order = byte_order; }
    void set_native_byte_order();
    int format_mask() const { return m_format_mask; }
    void set_format_mask(int mask) { m_format_mask = mask; }

    // True when the data is in a specified order that is not the host's.
    bool needs_swap() const;
    // Reverses the bytes of each whole element; a partial element at the end
    // is left as it is.
    void swap_bytes(void* buffer, int length) const;
    // A new array (delete[] by the caller) with the swapped data.
    char* swapped_copy(const void* buffer, int length) const;
    bool is_signed_format() const;
    bool is_unsigned_format() const;
    static unsigned int to_big_endian(unsigned int value);

    // "I2_BE_4_skip_8": type, then "_" and the byte order unless unspecified,
    // "_" and the block size unless 1, "_skip_" and the byte skip unless 0.
    // Traces its name lookups, so it is not const.
    MyString format_text();
    // Reads every form that format_text writes; a count may end in K or M.
    void set_format_text(const MyString& text);

protected:
    int m_data_format;
    int m_byte_order;
    int m_block_size;
    int m_element_size;
    int m_byte_skip;
    int m_format_mask;

private:
    // Name of the table entry whose value is value ("Value out %d of range").
    MyString enum_to_string(const char* const* names, int value, bool bit_values);
    // Value of the entry named text ("Enumerate value %s not found").
    int string_to_enum(const char* const* names, const MyString& text, bool bit_values);
};

// Element size in bytes by type value (0..255); 0 where no type has the value.
extern const MyVector<int> ELEMENT_SIZES;
// The host's byte order, found by reading "ABCD" as one 32-bit word.
extern const bool host_is_big_endian;

#endif
