#pragma once
// The product's name, version and web address, kept in one place: the
// window caption and the About box both read them from here.

namespace qv::product {

inline constexpr const char* kApplicationTitle = "Quorvane";
inline constexpr const char* kVersion = "1.0.0";
inline constexpr const char* kWebAddress = "https://quorvane.example.org";
inline constexpr const char* kCaptionPrefix = "Zintelbar - Source Generator - v1.0 - ";
inline constexpr const char* kAboutFirstLine = "Tollerby - JAVA Popup menu param generator";

} // namespace qv::product
