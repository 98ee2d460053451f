// What a window painted, for the Windows test programs: its client area
// copied into a 32-bit bitmap of our own, so that what covers the window
// on the screen does not count.
#pragma once

#include <windows.h>

#include <stdint.h>
#include <string.h>

// Calls `look(pixel)` (0x00RRGGBB) for each pixel of the client area, row
// by row, until it returns false. False when the window has no client area.
template <class Look>
bool LookAtClientPixels(HWND window, Look look) {
    RECT client;
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return false;
    HDC source = GetDC(window);
    HDC copy = CreateCompatibleDC(source);
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(copy, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        HGDIOBJ old = SelectObject(copy, bitmap);
        BitBlt(copy, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
        GdiFlush();
        const uint32_t* pixel = static_cast<const uint32_t*>(bits);
        for (LONG i = 0; i < client.right * client.bottom; ++i) {
            if (!look(pixel[i] & 0xFFFFFF)) break;
        }
        SelectObject(copy, old);
        DeleteObject(bitmap);
    }
    DeleteDC(copy);
    ReleaseDC(window, source);
    return true;
}
