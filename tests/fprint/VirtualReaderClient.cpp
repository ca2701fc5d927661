/*
 * Connects to the virtual reader's UNIX stream socket and writes images over it: two 32-bit ints,
 * width then height, followed by the raw pixel bytes. The socket is kept for the client's lifetime
 * and closed by the destructor.
 */
#include "VirtualReaderClient.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

VirtualReaderClient::~VirtualReaderClient()
{
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

bool VirtualReaderClient::connect(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    // The copy is capped one byte short of sun_path, so the zeroed address always keeps a
    // terminating null.
    std::memcpy(address.sun_path, name.constData(),
                std::min<std::size_t>(std::size_t(name.size()), sizeof address.sun_path - 1));
    // On failure the descriptor is closed and m_socket keeps its earlier value.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    m_socket = fd;
    return true;
}

bool VirtualReaderClient::send(const engine::GreyImage& image)
{
    // The header is written in host byte order.
    const std::int32_t header[2] = {image.width, image.height};
    // The pixels are sent only if the whole header went out.
    return write(header, sizeof header) && write(image.pixels.data(), image.pixels.size());
}

bool VirtualReaderClient::write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    // ::write may take fewer bytes than asked; for 153600 pixels a first write of 65536 leaves
    // 88064 for the next pass. An error or a zero-byte write ends the loop with false.
    while (size > 0) {
        const ssize_t written = ::write(m_socket, bytes, size);
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}
