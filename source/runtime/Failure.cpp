/*
 * Turns the exception in flight into log text by rethrowing it and catching it by kind, and writes
 * that text framed beneath a failing step's line.
 */
#include "runtime/Failure.h"

#include "runtime/Log.h"

#include <exception>
#include <new>
#include <stdexcept>

std::string CurrentFailureText()
{
    try
    {
        // Rethrowing when no exception is active calls std::terminate, which is why this is only
        // called inside a catch block.
        throw;
    }
    catch (const std::string& message)
    {
        return message;
    }
    catch (const char* message)
    {
        return message ? message : "Unknown cause";
    }
    catch (const std::bad_alloc&)
    {
        return "out of memory";
    }
    catch (const std::length_error& error)
    {
        return std::string("a size too large to hold (") + error.what() + ")";
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    catch (...)
    {
        return "Unknown cause";
    }
}

void WriteReason(CLog& log, const std::string& reason)
{
    log.WriteLine("   *** %s ***", reason.empty() ? "Unknown cause" : reason.c_str());
}
