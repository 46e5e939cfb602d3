#pragma once

#include <cstdint>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vector4.h"

class CStream;

// One key per frame, used as stored: no interpolation between keys.
// Frames outside the keys clamp to the first or last key, so a finished
// animation holds its last pose. A track without keys has no value; the
// node then uses its static transform.
template <typename TKey>
class CKeyTrack
{
public:
    uint32_t keyCount = 0;
    float reserved0 = 0.0f;
    float reserved1 = 0.0f;
    std::vector<TKey> keys;

    bool HasKeys() const { return !keys.empty(); }
    TKey GetKey(int32_t frame) const
    {
        if (keys.empty())
            return TKey();
        if (frame < 0)
            return keys.front();
        if (std::size_t(frame) >= keys.size())
            return keys.back();
        return keys[std::size_t(frame)];
    }
};

class CPositionTrack : public CKeyTrack<CVector4>
{
public:
    // Bytes read: 12 + 16 * keyCount for complete data. Keys are only read when
    // the stream holds all of them; otherwise keys stays empty.
    int32_t Read(CStream& stream);
    int32_t Write(CStream& stream) const;
};

class CRotationTrack : public CKeyTrack<CQuaternion>
{
public:
    int32_t Read(CStream& stream);
    int32_t Write(CStream& stream) const;
};

class CScaleTrack : public CKeyTrack<CVector4>
{
public:
    int32_t Read(CStream& stream);
    int32_t Write(CStream& stream) const;
};
