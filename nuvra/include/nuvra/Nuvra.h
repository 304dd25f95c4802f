// Nuvra: everything a program includes.
#pragma once
#include "nuvra/Kalidor.h"
#include "nuvra/kdKma.h"
#include "nuvra/kdLinkedList.h"
#include "nuvra/kdTraceMgr.h"
