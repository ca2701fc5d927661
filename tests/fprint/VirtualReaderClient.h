#pragma once

#include "GreyImage.h"

#include <QString>

// The far end of libfprint's virtual image reader: images go over its socket as the reader's own
// tests send them, a header of width and height, then one byte a pixel.
class VirtualReaderClient
{
public:
    VirtualReaderClient() = default;
    ~VirtualReaderClient();
    VirtualReaderClient(const VirtualReaderClient&) = delete;
    VirtualReaderClient& operator=(const VirtualReaderClient&) = delete;

    bool connect(const QString& path);
    bool send(const engine::GreyImage& image);

private:
    bool write(const void* data, std::size_t size);

    int m_socket = -1;
};
