/*
 * Reads and writes the key tracks of a model node as a 12-byte header (key count and two floats)
 * followed by 16-byte keys. The overloads pick the vector or quaternion stream call by key type,
 * and each public Read or Write forwards to the shared template.
 */
#include "resources/KeyTrack.h"

#include "runtime/Stream.h"

namespace {

const int64_t kKeySize = 16;

int32_t ReadKey(CStream& stream, CVector4& key)
{
    return stream.ReadVector4(key);
}

int32_t ReadKey(CStream& stream, CQuaternion& key)
{
    return stream.ReadQuaternion(key);
}

int32_t WriteKey(CStream& stream, const CVector4& key)
{
    return stream.WriteVector4(key);
}

int32_t WriteKey(CStream& stream, const CQuaternion& key)
{
    return stream.WriteQuaternion(key);
}

template <typename TKey>
int32_t ReadTrack(CStream& stream, CKeyTrack<TKey>& track)
{
    track.keys.clear();
    int32_t bytes = stream.ReadUInt(track.keyCount);
    bytes += stream.ReadFloat(track.reserved0);
    bytes += stream.ReadFloat(track.reserved1);
    if (bytes != 12)
        return bytes;
    // The count comes from the file: allocate only what the stream can still hold.
    const int64_t left = int64_t(stream.GetSize()) - stream.Tell();
    // Example: 10 keys need 160 bytes after the header; with fewer bytes left, nothing is
    // allocated and keys stays empty.
    if (int64_t(track.keyCount) * kKeySize > left)
        return bytes;
    track.keys.assign(track.keyCount, TKey());
    for (TKey& key : track.keys)
    {
        const int32_t n = ReadKey(stream, key);
        bytes += n;
        // A key that reads nothing empties the track, so a half-read track is never used.
        if (n == 0)
        {
            track.keys.clear();
            break;
        }
    }
    return bytes;
}

template <typename TKey>
int32_t WriteTrack(CStream& stream, const CKeyTrack<TKey>& track)
{
    // The count written is the number of keys held, not keyCount.
    int32_t bytes = stream.WriteUInt(uint32_t(track.keys.size()));
    bytes += stream.WriteFloat(track.reserved0);
    bytes += stream.WriteFloat(track.reserved1);
    for (const TKey& key : track.keys)
        bytes += WriteKey(stream, key);
    return bytes;
}

} // namespace

int32_t CPositionTrack::Read(CStream& stream)
{
    return ReadTrack(stream, *this);
}

int32_t CPositionTrack::Write(CStream& stream) const
{
    return WriteTrack(stream, *this);
}

int32_t CRotationTrack::Read(CStream& stream)
{
    return ReadTrack(stream, *this);
}

int32_t CRotationTrack::Write(CStream& stream) const
{
    return WriteTrack(stream, *this);
}

int32_t CScaleTrack::Read(CStream& stream)
{
    return ReadTrack(stream, *this);
}

int32_t CScaleTrack::Write(CStream& stream) const
{
    return WriteTrack(stream, *this);
}
