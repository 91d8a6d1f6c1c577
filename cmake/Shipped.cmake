# The settings Debian's package is built with, and so the defaults of the
# build settings: the checks of a program built with them read them here.
set(OSTRAFEL_SHIPPED_SITE_HOST "ostrafel.example.org")
set(OSTRAFEL_SHIPPED_SUCCESS_RATE 60)
set(OSTRAFEL_SHIPPED_TRIAL_COUNT 20)
