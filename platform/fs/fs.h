#pragma once
// The whole file layer of the platform in one include.
#include "platform/fs/file_system.h"
#include "platform/fs/native_path.h"
#include "platform/fs/user_folders.h"
#include "platform/fs/wildcard.h"
