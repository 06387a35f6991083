#pragma once

namespace krv {

// What the program sets once its QApplication exists: "." as the decimal separator of every
// number conversion whatever the locale (the toolkit set the C library's locale from the
// environment), the application's names and title "KRV", the window icon and the control font.
void SetUpApplication();

}  // namespace krv
