// The game host image carried inside the setup driver.
#pragma once
#include "setup.h"

Payload payload_image();
