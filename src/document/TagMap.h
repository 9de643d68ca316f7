// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <vector>

// Where the characters the tag reader looks for stand in a tag text, one bit per byte: a tag
// is looked at once, a few bytes at a time, instead of once per search. Inline: it runs on
// every tag read.
class TagMap {
public:
    // available: how many bytes from t on may be read (at least n); bits past n are cleared.
    // bits: room for the map, reused from tag to tag.
    TagMap(const char* t, qsizetype n, qsizetype available, std::vector<quint64>& bits)
        : mN(n), mWords((n + 63) / 64)
    {
        bits.resize(size_t(mWords) * kCount);
        mBits = bits.data();
        qsizetype at = 0;
        for (qsizetype w = 0; w < mWords; ++w, at += 64) {
            const char* block = t + at;
            char tail[64];
            quint64 keep = ~quint64(0);
            if (n - at < 64) {
                keep = (quint64(1) << (n - at)) - 1;
                if (available - at < 64) {
                    // Nothing past the available bytes is read.
                    std::memset(tail, 0, sizeof tail);
                    std::memcpy(tail, block, size_t(n - at));
                    block = tail;
                }
            }
            for (int k = 0; k < kCount; ++k)
                mBits[size_t(k) * mWords + w] = matches(block, kChars[k]) & keep;
        }
    }

    // The first position at or after from holding c (one of ' ', '=', '"', '\'' and '>');
    // -1 when there is none.
    qsizetype find(char c, qsizetype from) const
    {
        if (from >= mN || from < 0)
            return -1;
        const quint64* bits = mBits + size_t(indexOf(c)) * mWords;
        qsizetype w = from / 64;
        quint64 m = bits[w] & (~quint64(0) << (from % 64));
        while (!m) {
            if (++w >= mWords)
                return -1;
            m = bits[w];
        }
        return w * 64 + qCountTrailingZeroBits(m);
    }

private:
    static constexpr int kCount = 5;
    static constexpr char kChars[kCount] = {' ', '=', '"', '\'', '>'};
    static int indexOf(char c)
    {
        switch (c) {
        case ' ':
            return 0;
        case '=':
            return 1;
        case '"':
            return 2;
        case '\'':
            return 3;
        default:
            return 4;
        }
    }
    // Bit i set where block[i] is c, for 64 bytes.
    static quint64 matches(const char* block, char c)
    {
#if defined(__SSE2__)
        const __m128i wanted = _mm_set1_epi8(c);
        quint64 m = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
            m |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)))) << (16 * i);
        }
        return m;
#else
        quint64 m = 0;
        for (int i = 0; i < 64; ++i)
            m |= quint64(block[i] == c) << i;
        return m;
#endif
    }

    qsizetype mN;
    qsizetype mWords;
    quint64* mBits = nullptr;
};
